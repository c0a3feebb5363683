"""Debian's headless Chromium driven through chromedriver, for the web page's test and its
screenshots."""
import contextlib
import pathlib
import shutil
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service


@contextlib.contextmanager
def chromium(width=1280, height=900, mobile=False, download_dir=None):
    """A headless Chromium window of the given size; with mobile, a phone's touch screen and
    device pixel ratio 2 (the page's CSS width is still `width`)."""
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    profile = tempfile.mkdtemp(prefix="chimora-chromium-")
    for argument in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--disable-gpu",
                     "--no-first-run", "--autoplay-policy=no-user-gesture-required",
                     f"--user-data-dir={profile}", f"--window-size={width},{height}",
                     "--hide-scrollbars", "--lang=en-US"):
        options.add_argument(argument)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    if mobile:
        options.add_experimental_option("mobileEmulation", {
            "deviceMetrics": {"width": width, "height": height, "pixelRatio": 2.0, "touch": True}})
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    try:
        if download_dir:
            driver.execute_cdp_cmd("Browser.setDownloadBehavior", {
                "behavior": "allow", "downloadPath": str(download_dir)})
        yield driver
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


def open_page(driver, url):
    """Loads the page and waits until it has loaded its first song."""
    driver.get(url)
    waited = driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        const until = Date.now() + 20000;
        (function check() {
          if (document.body && document.body.dataset.ready === 'true') done(true);
          else if (Date.now() > until) done(false);
          else setTimeout(check, 50);
        })();""")
    if not waited:
        raise RuntimeError(f"the page at {url} did not start: {driver.get_log('browser')}")


def page_url(site: pathlib.Path) -> str:
    return (site / "index.html").resolve().as_uri()
