#!/usr/bin/env python3
"""The browser build in headless Chromium: the page loads and draws, the first level is
solved by real clicks (its solution script gives the targets), and what the game saved
is still there after a reload. Then a code is redeemed through a local key-code server
over WebSocket, typed partly as keys and partly as a phone keyboard's text; one and two
fingers touch the page; a fresh page starts with its audio suspended until the first
touch, and takes the device's motion over the simulated sensors.

    python3 tests/web/browser_test.py [--dist build/web/dist] [--screens docs/screens/web]
                                      [--keycode-server PATH]

Prints the page load time to the first frame and the gzipped size of the program.
"""
import argparse
import gzip
import json
import os
import pathlib
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "scripts"))
import web_server  # noqa: E402

from selenium import webdriver  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]
FIRST_CELL = "Page (cell)/Cell1"  # level 1 on the selection's first page


def browser(autoplay=True):
    """Headless Chromium; without `autoplay` it keeps audio waiting for a gesture, as on a phone."""
    opts = webdriver.ChromeOptions()
    opts.binary_location = "/usr/bin/chromium"
    for a in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--window-size=540,960",
              "--use-gl=swiftshader", "--enable-unsafe-swiftshader"):
        opts.add_argument(a)
    opts.add_argument("--autoplay-policy=" + ("no-user-gesture-required" if autoplay else "document-user-activation-required"))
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


def call(driver, name, ret="number", args=()):
    types = ["string"] * len(args)
    return driver.execute_script(f"return Module.ccall({json.dumps(name)}, {json.dumps(ret)}, {json.dumps(types)}, "
                                 f"{json.dumps(list(args))})")


def touch(driver, kind, points):
    """A real touch event through the browser's input pipeline (as a finger would)."""
    driver.execute_cdp_cmd("Input.dispatchTouchEvent", {
        "type": kind, "touchPoints": [{"x": x, "y": y, "id": i} for i, (x, y) in points]})


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class KeycodeServer:
    """Our key-code server on a WebSocket port of its own, over a throw-away database."""

    def __init__(self, binary):
        self.dir = tempfile.TemporaryDirectory(prefix="pelomir-web-")
        self.db = os.path.join(self.dir.name, "codes.sqlite")
        self.binary = binary
        self.ws_port = free_port()
        self.code = subprocess.run([binary, "mint", "--db", self.db, "--goods", "B4", "--count", "1"], check=True,
                                   capture_output=True, text=True).stdout.strip()
        self.proc = subprocess.Popen([binary, "serve", "--db", self.db, "--port", "0", "--ws-port", str(self.ws_port)],
                                     stderr=subprocess.PIPE, text=True)
        end = time.monotonic() + 10
        while time.monotonic() < end:
            with socket.socket() as s:
                if s.connect_ex(("127.0.0.1", self.ws_port)) == 0:
                    return
            time.sleep(0.05)
        raise AssertionError("the key-code server did not start")

    def used(self):
        out = subprocess.run([self.binary, "list", "--db", self.db], check=True, capture_output=True, text=True).stdout
        return f"{self.code}\tB4\tused" in out

    def stop(self):
        self.proc.terminate()
        self.proc.wait(10)
        self.dir.cleanup()


def point_to_page(driver, path):
    """Page (CSS) coordinates of the object at `path`."""
    x, y = (float(v) for v in call(driver, "pelomir_point_of", "string", [path]).split(","))
    return driver.execute_script(
        "var c = document.getElementById('canvas'), r = c.getBoundingClientRect();"
        "return [r.left + arguments[0] * r.width / c.width, r.top + arguments[1] * r.height / c.height];", x, y)


def visible(driver, path):
    return bool(call(driver, "pelomir_point_of", "string", [path]))


def first_level_taps():
    solution = json.loads((ROOT / "content/levels/level_001.solution.json").read_text())
    taps = [s for s in solution["steps"] if "tap" in s]
    assert taps, "the first level's solution has no taps"
    return taps


def enter_first_level(driver):
    """From a first start into level 1: its panels, topmost first, closed or (the start
    panel) taken into the level; else level 1's cell."""
    tap = first_level_taps()[0]["tap"]
    end = time.monotonic() + 30
    while not visible(driver, tap):
        assert time.monotonic() < end, "the first level did not open; console:\n" + console(driver)
        for target in ("FestivalNotice/Card/Close", "StartPanel/Card/Continue", "SignIn/Card/Close", FIRST_CELL):
            if visible(driver, target):
                click_object(driver, target)
                break
        time.sleep(1.2)  # the panel's fade, or the screen change


def to_selection(driver):
    """Back to the level selection with no panel over it, as a player would get there:
    the start panel leads into a level, whose bar leads back (past a simulated advert,
    closed when its countdown allows)."""
    panels = ("DesktopSdkView/Overlay/Close", "FestivalNotice/Card/Close", "StartPanel/Card/Continue",
              "SignIn/Card/Close")
    end = time.monotonic() + 40
    while True:
        up = [p for p in panels if visible(driver, p)]
        if not up and visible(driver, "SettingsButton/Gear"):
            return
        assert time.monotonic() < end, "no way back to the level selection; console:\n" + console(driver)
        if up:
            click_object(driver, up[0])
        elif visible(driver, "InGameUi/Bar/Return"):
            click_object(driver, "InGameUi/Bar/Return")
        time.sleep(1.2)


def redeem(driver, server, screens):
    """Opens the redemption panel from the settings and redeems the server's fresh code."""
    to_selection(driver)
    keys = call(driver, "pelomir_key_count")
    click_object(driver, "SettingsButton/Gear")
    time.sleep(0.8)
    click_object(driver, "Settings/Card/RedeemButton")
    time.sleep(1.5)  # the panel's entrance moves the field
    click_object(driver, "Redeem/Card/Input")
    # The field's focus is what opens a phone's keyboard: the page's own text field has it.
    wait_for(driver, "return document.activeElement && document.activeElement.id === 'pelomir-text'",
             "the page's text field focused")
    code = server.code.lower()  # the game sends it in upper case
    half = len(code) // 2
    ActionChains(driver).send_keys(code[:half]).perform()  # a keyboard's keys
    driver.execute_cdp_cmd("Input.insertText", {"text": code[half:]})  # a phone keyboard's text
    time.sleep(0.3)
    click_object(driver, "Redeem/Card/Confirm")
    wait_for(driver, f"return Module.ccall('pelomir_key_count', 'number', [], []) === {keys + 22}",
             "the code's 22 keys", 20)
    assert server.used(), "the server does not have the code as used"
    time.sleep(0.5)  # the notice comes up
    driver.save_screenshot(str(screens / "redeemed.png"))


def fingers(driver):
    """One finger is one touch (its mouse echo is not a second); two are two."""
    w, h = driver.execute_script("return [innerWidth, innerHeight]")
    before = call(driver, "pelomir_most_fingers")
    assert before <= 1, f"{before} fingers before any touch"
    one = [(0, (w * 0.5, h * 0.05))]
    touch(driver, "touchStart", one)
    time.sleep(0.2)
    touch(driver, "touchEnd", [])
    time.sleep(0.2)
    assert call(driver, "pelomir_most_fingers") == 1, "one finger came in as more than one touch"
    two = [(0, (w * 0.2, h * 0.05)), (1, (w * 0.8, h * 0.05))]
    touch(driver, "touchStart", two)
    time.sleep(0.2)
    touch(driver, "touchMove", [(0, (w * 0.25, h * 0.06)), (1, (w * 0.75, h * 0.06))])
    time.sleep(0.2)
    touch(driver, "touchEnd", [])
    time.sleep(0.2)
    assert call(driver, "pelomir_most_fingers") == 2, "two fingers did not come in as two touches"


def audio_and_motion(url):
    """A fresh page as a phone sees it: audio waits for the first touch; the device's
    motion replaces the simulated sensors when it comes."""
    driver = browser(autoplay=False)
    try:
        load(driver, url)
        audio = "return Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : ''"
        state = wait_for(driver, audio, "the game's audio context")
        assert state == "suspended", f"audio is {state} before any touch"
        accel = call(driver, "pelomir_acceleration", "string").split(",")
        assert accel[3] == "0" and abs(float(accel[2]) + 1) < 1e-3, f"not the simulated phone lying face up: {accel}"
        touch(driver, "touchStart", [(0, (10, 10))])
        touch(driver, "touchEnd", [])
        wait_for(driver, audio.replace("state :", "state === 'running' :"), "the audio resumed after a touch", 5)
        # Held upright: the browser reports gravity's reaction along +y, we read -1 g on y.
        driver.execute_script("window.dispatchEvent(new DeviceMotionEvent('devicemotion', {interval: 16,"
                              " accelerationIncludingGravity: {x: 0, y: 9.80665, z: 0}}))")
        time.sleep(0.2)
        x, y, z, real = call(driver, "pelomir_acceleration", "string").split(",")
        assert real == "1" and abs(float(x)) < 1e-3 and abs(float(y) + 1) < 1e-3 and abs(float(z)) < 1e-3, \
            f"the device's motion was not taken: {x},{y},{z},{real}"
    finally:
        driver.quit()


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
    ap.add_argument("--keycode-server", help="our key-code server's binary (the redemption is skipped without one)")
    args = ap.parse_args()
    dist = pathlib.Path(args.dist)
    if not (dist / "pelomir.html").exists():
        print(f"no browser build in {dist} (scripts/build-web makes it)")
        return 1
    screens = pathlib.Path(args.screens)
    screens.mkdir(parents=True, exist_ok=True)
    wasm = (dist / "pelomir.wasm").read_bytes()
    keycodes = KeycodeServer(args.keycode_server) if args.keycode_server else None
    server, url = web_server.start(str(dist))
    driver = browser()
    try:
        first = load(driver, url)
        passed = "return Module.ccall('pelomir_passed_levels', 'number', [], [])"
        # The game comes up on its level selection, a first start with the festival's notice
        # and the daily sign-in over it; a fresh browser profile has passed nothing.
        wait_for(driver, f"return Module.ccall('pelomir_point_of', 'string', ['string'], ['{FIRST_CELL}'])",
                 "the level selection", 60)
        time.sleep(1.0)  # the first start's panels open with it
        driver.save_screenshot(str(screens / "first_start.png"))
        assert driver.execute_script(passed) == 0, "a fresh profile starts with progress"
        taps = first_level_taps()
        enter_first_level(driver)
        time.sleep(1.0)  # the level's entrance
        driver.save_screenshot(str(screens / "level_001.png"))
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
        if keycodes:
            # The player's own server settings (read at start) point the page at the test's server.
            driver.execute_async_script("""
                var done = arguments[arguments.length - 1];
                try { FS.mkdir('/save/settings'); } catch (e) {}
                FS.writeFile('/save/settings/server.json', JSON.stringify({webSocketPort: arguments[0]}));
                FS.syncfs(false, function (err) { done(err ? String(err) : ''); });""", keycodes.ws_port)
        driver.refresh()
        load(driver, url)
        kept = saved_files(driver)
        missing = sorted(set(saved) - set(kept))
        assert not missing, f"lost across the reload: {missing} (had {saved}, now {kept})"
        wait_for(driver, passed + " > 0", "the progress after the reload", 30)
        # The selection shows the cleared level.
        wait_for(driver, f"return Module.ccall('pelomir_point_of', 'string', ['string'], ['{FIRST_CELL}'])",
                 "the level selection after the reload", 60)
        time.sleep(1.0)
        driver.save_screenshot(str(screens / "after_reload.png"))
        if keycodes:
            redeem(driver, keycodes, screens)
        fingers(driver)
        audio_and_motion(url)
    finally:
        driver.quit()
        server.shutdown()
        if keycodes:
            keycodes.stop()
    print(f"PASS browser: level_001 cleared by clicks, its progress and {len(saved)} saved files kept across a reload")
    if keycodes:
        print("PASS browser: a code redeemed through the local key-code server over WebSocket (22 keys)")
    else:
        print("SKIP browser: redemption (no --keycode-server)")
    print("PASS browser: one and two fingers as touches; audio resumed on the first touch; device motion taken")
    print(f"page load to first frame: {first:.2f} s; wasm {len(wasm) / 2**20:.1f} MiB, "
          f"gzipped {len(gzip.compress(wasm, 9)) / 2**20:.1f} MiB; content pack "
          f"{os.path.getsize(dist / 'pelomir.data') / 2**20:.1f} MiB")
    return 0


if __name__ == "__main__":
    sys.exit(main())
