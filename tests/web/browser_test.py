#!/usr/bin/env python3
"""The browser build in headless Chromium: the page loads and draws, the first level is
solved by real clicks (its solution script gives the targets), and what the game saved
is still there after a reload.

    python3 tests/web/browser_test.py [--dist build/web/dist] [--screens docs/screens/web]

Prints the page load time to the first frame and the gzipped size of the program.
"""
import argparse
import gzip
import json
import os
import pathlib
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "scripts"))
import web_server  # noqa: E402

from selenium import webdriver  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]


def browser():
    opts = webdriver.ChromeOptions()
    opts.binary_location = "/usr/bin/chromium"
    for a in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--window-size=540,960",
              "--autoplay-policy=no-user-gesture-required", "--use-gl=swiftshader", "--enable-unsafe-swiftshader"):
        opts.add_argument(a)
    opts.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=opts)


def wait_for(driver, script, what, timeout=30):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        v = driver.execute_script(script)
        if v:
            return v
        time.sleep(0.05)
    raise AssertionError(f"timed out waiting for {what}; console:\n" + console(driver))


def console(driver):
    return "\n".join(e["message"] for e in driver.get_log("browser"))


def load(driver, url):
    """Opens the page; seconds until the game's first frame ran (its main loop is set)."""
    start = time.monotonic()
    driver.get(url)
    wait_for(driver, "return typeof Module !== 'undefined' && Module.calledRun && Browser.mainLoop.func != null",
             "the first frame")
    return time.monotonic() - start


def click_object(driver, path, timeout=30):
    """Clicks the object at `path` through the driver's pointer, like a player."""
    point = wait_for(driver, f"return Module.ccall('pelomir_point_of', 'string', ['string'], [{json.dumps(path)}])",
                     f"{path} on screen", timeout)
    x, y = (float(v) for v in point.split(","))
    canvas = driver.find_element("id", "canvas")
    # Window pixels are the canvas's own; the page scales the canvas to fit.
    sx, sy = driver.execute_script(
        "var c = arguments[0]; return [c.clientWidth / c.width, c.clientHeight / c.height];", canvas)
    w, h = canvas.size["width"], canvas.size["height"]
    ActionChains(driver).move_to_element_with_offset(canvas, x * sx - w / 2, y * sy - h / 2).click().perform()


def saved_files(driver):
    return driver.execute_script("""
        var out = {};
        FS.readdir('/save').forEach(function (n) {
          // Append-only logs go over with the next save, not on each line.
          if (n === '.' || n === '..' || n.endsWith('.tmp') || n.endsWith('.jsonl')) return;
          if (FS.isFile(FS.stat('/save/' + n).mode)) out[n] = FS.readFile('/save/' + n, {encoding: 'binary'}).length;
        });
        return out;""")


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--dist", default=str(ROOT / "build/web/dist"))
    ap.add_argument("--screens", default=str(ROOT / "docs/screens/web"))
    args = ap.parse_args()
    dist = pathlib.Path(args.dist)
    if not (dist / "pelomir.html").exists():
        print(f"no browser build in {dist} (scripts/build-web makes it)")
        return 1
    screens = pathlib.Path(args.screens)
    screens.mkdir(parents=True, exist_ok=True)
    wasm = (dist / "pelomir.wasm").read_bytes()
    server, url = web_server.start(str(dist))
    driver = browser()
    try:
        first = load(driver, url)
        passed = "return Module.ccall('pelomir_passed_levels', 'number', [], [])"
        # The game comes up on its level list, a first start with the daily sign-in over it;
        # a fresh browser profile has passed nothing.
        wait_for(driver, "return Module.ccall('pelomir_point_of', 'string', ['string'], ['Grid/Level001'])",
                 "the level list", 60)
        time.sleep(1.0)  # the sign-in panel opens with the list
        if driver.execute_script("return Module.ccall('pelomir_point_of', 'string', ['string'], ['SignIn/Card/Close'])"):
            driver.save_screenshot(str(screens / "first_start.png"))
            click_object(driver, "SignIn/Card/Close")
            time.sleep(0.8)
        click_object(driver, "Grid/Level001")
        assert driver.execute_script(passed) == 0, "a fresh profile starts with progress"
        time.sleep(1.5)  # the screen change and the level's entrance
        driver.save_screenshot(str(screens / "level_001.png"))

        solution = json.loads((ROOT / "content/levels/level_001.solution.json").read_text())
        taps = [s for s in solution["steps"] if "tap" in s]
        assert taps, "the first level's solution has no taps"
        wait_for(driver, f"return Module.ccall('pelomir_point_of', 'string', ['string'], [{json.dumps(taps[0]['tap'])}])",
                 "the first level", 30)
        t0 = time.monotonic()
        for s in taps:
            # Keep the script's rhythm: some levels read the gaps between taps.
            time.sleep(max(0.0, s["at"] - (time.monotonic() - t0)))
            click_object(driver, s["tap"])
        wait_for(driver, "return Module.ccall('pelomir_clears', 'number', [], []) > 0", "the level's clear", 15)
        wait_for(driver, passed + " > 0", "the clear recorded", 15)
        time.sleep(0.8)
        driver.save_screenshot(str(screens / "level_001_clear.png"))

        wait_for(driver, "return Module.saveSync && !Module.saveSync.busy", "the save stored")
        saved = saved_files(driver)
        assert "save.dat" in saved, f"no save file in the browser's storage: {saved}"
        driver.refresh()
        load(driver, url)
        kept = saved_files(driver)
        missing = sorted(set(saved) - set(kept))
        assert not missing, f"lost across the reload: {missing} (had {saved}, now {kept})"
        wait_for(driver, passed + " > 0", "the progress after the reload", 30)
        # The list shows the cleared level.
        wait_for(driver, "return Module.ccall('pelomir_point_of', 'string', ['string'], ['Grid/Level001'])",
                 "the level list after the reload", 60)
        time.sleep(1.0)
        driver.save_screenshot(str(screens / "after_reload.png"))
    finally:
        driver.quit()
        server.shutdown()
    print(f"PASS browser: level_001 cleared by clicks, its progress and {len(saved)} saved files kept across a reload")
    print(f"page load to first frame: {first:.2f} s; wasm {len(wasm) / 2**20:.1f} MiB, "
          f"gzipped {len(gzip.compress(wasm, 9)) / 2**20:.1f} MiB; content pack "
          f"{os.path.getsize(dist / 'pelomir.data') / 2**20:.1f} MiB")
    return 0


if __name__ == "__main__":
    sys.exit(main())
