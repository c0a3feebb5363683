#!/usr/bin/env python3
"""Render speed of the web page in headless Chromium next to the native renderer: the best of
several renders of each song, as a real-time factor (seconds of sound per second of work).

    bash scripts/web && cmake --build --preset native --target chimora-render
    /usr/bin/python3 bench/web_speed.py
"""
import pathlib
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "web"))
import browser  # noqa: E402

RENDERER = ROOT / "build/native/tools/chimora-render"
SITE = ROOT / "build/web/site"
CASES = [("jihomml/07a.mml", 0), ("bench/busy_song.mml", 30)]
REPEATS = 7

TIMED_RENDER = """
const [song, seconds, repeats, done] = arguments;
const bytes = new Uint8Array(song);
(async () => {
  let best = Infinity, frames = 0;
  for (let i = 0; i < repeats; ++i) {
    const started = performance.now();
    const samples = await chimoraRender(bytes, seconds);
    best = Math.min(best, performance.now() - started);
    frames = samples.length / 2;
  }
  done([best / 1000, frames]);
})();
"""


def native_seconds(song, seconds):
    best = float("inf")
    length = ["--seconds", str(seconds)] if seconds else []
    with tempfile.TemporaryDirectory() as folder:
        output = pathlib.Path(folder) / "song.wav"
        for _ in range(REPEATS):
            started = time.perf_counter()
            subprocess.run([str(RENDERER), str(ROOT / song), *length, "-o", str(output), "--quiet"],
                           check=True, capture_output=True)
            best = min(best, time.perf_counter() - started)
    return best


def main():
    with browser.chromium() as driver:
        driver.set_script_timeout(300)
        browser.open_page(driver, browser.page_url(SITE))
        for song, seconds in CASES:
            data = list((ROOT / song).read_bytes())
            took, frames = driver.execute_async_script(TIMED_RENDER, data, seconds, REPEATS)
            sound = frames / 44100
            native = native_seconds(song, seconds)
            print(f"{song}: {sound:.2f} s of sound; browser {took * 1000:.0f} ms "
                  f"({sound / took:.0f}x real time), native {native * 1000:.0f} ms "
                  f"({sound / native:.0f}x, a whole process)")


if __name__ == "__main__":
    main()
