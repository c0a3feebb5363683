#!/usr/bin/env python3
"""The web page's screenshots for the README: the example song with two faults written into it,
so that the warnings beside the text show, on a desktop and at 360 px (the whole page)."""
import argparse
import base64
import pathlib
import time

import browser

# Channel 0 gets an upper-case note, channel 1 loses its x.
FAULTS = """
const area = document.getElementById('text');
area.value = area.value.replace('0e4g8a8g4e4', '0e4g8a8G4e4').replace('c2.r4 x\\n2t120', 'c2.r4\\n2t120');
area.dispatchEvent(new Event('input'));
"""


def shoot(site, out, name, width, height, mobile):
    """With mobile, the whole page from top to bottom, as one scrolls through it on a phone."""
    with browser.chromium(width=width, height=height, mobile=mobile) as driver:
        browser.open_page(driver, browser.page_url(site))
        driver.execute_script(FAULTS)
        time.sleep(1.5)  # the warnings come from the worker a moment after the edit
        if not mobile:
            driver.save_screenshot(str(out / name))
            return
        size = driver.execute_cdp_cmd("Page.getLayoutMetrics", {})["cssContentSize"]
        shot = driver.execute_cdp_cmd("Page.captureScreenshot", {
            "format": "png", "captureBeyondViewport": True,
            "clip": {"x": 0, "y": 0, "width": width, "height": size["height"], "scale": 1}})
        (out / name).write_bytes(base64.b64decode(shot["data"]))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--site", type=pathlib.Path, required=True)
    parser.add_argument("--out", type=pathlib.Path, required=True)
    args = parser.parse_args()
    shoot(args.site, args.out, "web-desktop.png", 1280, 860, False)
    shoot(args.site, args.out, "web-phone.png", 360, 740, True)


if __name__ == "__main__":
    main()
