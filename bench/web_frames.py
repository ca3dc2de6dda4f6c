#!/usr/bin/env python3
"""The first level's frame in headless Chromium beside the native build's, in one run,
with the page's load time and the program's size (scripts/bench-web runs it).

    python3 bench/web_frames.py --native build/release/bench/bench_game [--dist build/web/dist]

Browser: the page's own work per frame (events, the frame, the drawing calls into WebGL;
headless Chromium rasterises them in software in its GPU process, which shows in the
time between frames), not the wait for the next animation frame.
Native: bench_game's FirstLevelFrame, a step alone and a step with the software
renderer's drawing.
"""
import argparse
import gzip
import json
import os
import pathlib
import statistics
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests/web"))
sys.path.insert(0, str(ROOT / "scripts"))
import browser_test as bt  # noqa: E402
import web_server  # noqa: E402


def native_frame_ms(binary):
    """(step, step and software drawing), milliseconds a frame."""
    out = subprocess.run([binary, "--benchmark_filter=^FirstLevelFrame/", "--benchmark_format=json"],
                         check=True, capture_output=True, text=True).stdout
    ms = {}
    for run in json.loads(out)["benchmarks"]:
        assert run["time_unit"] == "ms", run
        ms["Drawn:1" in run["name"]] = run["real_time"]
    return ms[False], ms[True]


def browser_frames(url, seconds):
    driver = bt.browser()
    try:
        loads = [bt.load(driver, url)]
        bt.enter_first_level(driver)
        time.sleep(2.0)  # past the entrance
        bt.call(driver, "pelomir_frame_times", "string")
        time.sleep(seconds)
        frames, mean, p95, between = (float(v) for v in bt.call(driver, "pelomir_frame_times", "string").split(","))
        for _ in range(2):  # the page's load again, warm
            driver.refresh()
            loads.append(bt.load(driver, url))
        return int(frames), mean, p95, between, loads
    finally:
        driver.quit()


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--native", required=True, help="bench_game of a release build")
    ap.add_argument("--dist", default=str(ROOT / "build/web/dist"))
    ap.add_argument("--seconds", type=float, default=5.0)
    args = ap.parse_args()
    dist = pathlib.Path(args.dist)
    server, url = web_server.start(str(dist))
    try:
        frames, mean, p95, between, loads = browser_frames(url, args.seconds)
    finally:
        server.shutdown()
    step, drawn = native_frame_ms(args.native)
    wasm = (dist / "pelomir.wasm").read_bytes()
    print(f"level_001 frame: browser {mean:.2f} ms of the page's work (p95 {p95:.2f} ms; {frames} frames, one every "
          f"{between:.1f} ms with the browser's drawing); native {step:.2f} ms a step, {drawn:.2f} ms with software "
          f"drawing; browser/native step {mean / step:.1f}")
    print(f"page load to first frame: {loads[0]:.2f} s cold, {statistics.median(loads[1:]):.2f} s reloaded; "
          f"wasm {len(wasm) / 2**20:.1f} MiB, gzipped {len(gzip.compress(wasm, 9)) / 2**20:.2f} MiB; "
          f"content pack {os.path.getsize(dist / 'pelomir.data') / 2**20:.1f} MiB")
    return 0


if __name__ == "__main__":
    sys.exit(main())
