#!/usr/bin/env python3
"""The web page in Debian's headless Chromium, against the native chimora-render: its renders
and the chimes byte for byte, the warnings and the event listing line for line, what Download
WAV and Play give, and a shared link opening the same song. Run by the test stage 47-web:

    python3 tests/web/page_test.py --site build/web/site --renderer build/native/tools/chimora-render
"""
import argparse
import functools
import hashlib
import http.server
import pathlib
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from selenium.webdriver.common.by import By

import browser

ROOT = pathlib.Path(__file__).resolve().parents[2]
ARGS = None

# A song with the faults the renderer warns about, one or more a line: an upper-case note, a
# blank before a channel digit, channel 8, a blank between a command and its number, a channel
# with no x (so the song never ends), a lone LF, a non-ASCII byte, a stray digit.
FAULTY_SONG = (
    b"; faults for the warnings\r\n"
    b"0t120 o4 l8 cdeC x\r\n"
    b" 1o3 c2 x\r\n"
    b"8o5 c x\r\n"
    b"2o4 v 12 c4 e4\r\n"
    b"3o4 c4 x\n"
    b"4o4 c\xc3\xa9 x\r\n"
    b"5l4 c d99 x\r\n"
)

# Whole blocks of 1500 frames: 5 s is 147 of them, so the native renderer and the page mix the
# same blocks whatever their last block's length would be.
WHOLE_BLOCK_SECONDS = 5


def sha256(data: bytes) -> str:
    return hashlib.sha256(data).hexdigest()


def shipped_songs():
    return sorted((ROOT / "jihomml").glob("*.mml")) + [ROOT / "songs" / "example.mml"]


def native(*arguments, cwd=None):
    """Runs the native renderer; returns (stdout, stderr) as bytes and text."""
    done = subprocess.run([str(ARGS.renderer), *arguments], cwd=cwd, capture_output=True,
                          check=True)
    return done.stdout, done.stderr.decode()


def native_wav(*arguments) -> bytes:
    with tempfile.TemporaryDirectory() as folder:
        output = pathlib.Path(folder) / "out.wav"
        native(*arguments, "-o", str(output), "--quiet")
        return output.read_bytes()


# Runs a page function on a song given as base64 bytes and answers the SHA-256 of its samples'
# bytes (an Int16Array) or of its bytes (a Uint8Array).
HASH_OF_CALL = """
const [call, song, seconds, done] = arguments;
const bytes = Uint8Array.from(atob(song), (c) => c.charCodeAt(0));
self[call](call.startsWith('chimoraChime') ? atob(song) : bytes, seconds)
  .then((result) => crypto.subtle.digest('SHA-256', result))
  .then((digest) => done(Array.from(new Uint8Array(digest),
                                    (b) => b.toString(16).padStart(2, '0')).join('')))
  .catch((error) => done('error: ' + error.message));
"""


def page_hash(driver, call: str, song: bytes, seconds: float) -> str:
    import base64
    return driver.execute_async_script(HASH_OF_CALL, call, base64.b64encode(song).decode(), seconds)


def wait_for(condition, seconds=30, what="the page"):
    until = time.monotonic() + seconds
    while time.monotonic() < until:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError(f"timed out waiting for {what}")


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.downloads = tempfile.TemporaryDirectory()
        cls.context = browser.chromium(download_dir=cls.downloads.name)
        cls.driver = cls.context.__enter__()
        cls.driver.set_script_timeout(120)
        browser.open_page(cls.driver, browser.page_url(ARGS.site))

    @classmethod
    def tearDownClass(cls):
        cls.context.__exit__(None, None, None)
        cls.downloads.cleanup()

    def tearDown(self):
        # Whatever a test did, the page logged no error (an exception, a failed load).
        errors = [entry for entry in self.driver.get_log("browser") if entry["level"] == "SEVERE"]
        self.assertEqual(errors, [])

    def set_editor_text(self, text):
        # As typing would: the text changes and the page hears an input event.
        self.driver.execute_script("""
            const area = document.getElementById('text');
            area.value = arguments[0];
            area.dispatchEvent(new Event('input'));""", text)

    def song_bytes_on_page(self) -> bytes:
        return bytes(self.driver.execute_script("return Array.from(songBytes())"))

    def test_shipped_songs_render_as_the_native_renderer(self):
        for song in shipped_songs():
            data = song.read_bytes()
            with self.subTest(song=song.name):
                native_samples = native_wav(str(song))[44:]
                self.assertEqual(page_hash(self.driver, "chimoraRender", data, 0),
                                 sha256(native_samples))

    def test_seconds_and_a_song_that_never_ends(self):
        looping = b"0t150 o4 l8 @2 v12 cdefgab>c<\r\n3@64 v9 l16 [cr]4\r\n"
        # 2.5 s ends on half a block, on a song full of noise.
        cases = [(looping, WHOLE_BLOCK_SECONDS), ((ROOT / "jihomml/07a.mml").read_bytes(), 10),
                 ((ROOT / "bench/busy_song.mml").read_bytes(), 2.5)]
        with tempfile.TemporaryDirectory() as folder:
            for number, (song, seconds) in enumerate(cases):
                path = pathlib.Path(folder) / f"song{number}.mml"
                path.write_bytes(song)
                with self.subTest(case=number):
                    wav = native_wav(str(path), "--seconds", str(seconds))
                    self.assertEqual(page_hash(self.driver, "chimoraRenderWav", song, seconds),
                                     sha256(wav))

    def test_chimes_render_as_the_native_renderer(self):
        for name in ("quarter", "half", "hour"):
            with self.subTest(chime=name):
                wav = native_wav("--chime", name)
                self.assertEqual(page_hash(self.driver, "chimoraChimeWav", name.encode(), 0),
                                 sha256(wav))
                self.assertEqual(page_hash(self.driver, "chimoraChime", name.encode(), 0),
                                 sha256(wav[44:]))

    def test_bad_input_is_refused_with_a_message(self):
        for call, song, seconds in (("chimoraChime", b"noon", 0), ("chimoraRender", b"0c x", -1),
                                    ("chimoraRender", b"0c x", 601)):
            with self.subTest(call=call, seconds=seconds):
                self.assertTrue(page_hash(self.driver, call, song, seconds).startswith("error: "))

    def test_warnings_and_events_match_the_native_renderer(self):
        with tempfile.TemporaryDirectory() as folder:
            path = pathlib.Path(folder) / "faulty.mml"
            path.write_bytes(FAULTY_SONG)
            events, stderr = native("faulty.mml", "--events", cwd=folder)
            expected = stderr.splitlines()
            self.assertGreaterEqual(len(expected), 6)
            self.assertEqual(self.driver.execute_async_script(
                "chimoraWarnings(new Uint8Array(arguments[0]), 'faulty.mml').then(arguments[1])",
                list(FAULTY_SONG)), expected)
            # A string is the same song in UTF-8 (its 'é' is two bytes: the same columns).
            self.assertEqual(self.driver.execute_async_script(
                "chimoraWarnings(arguments[0], 'faulty.mml').then(arguments[1])",
                FAULTY_SONG.decode()), expected)
            # The page shows them beside the text once the file is opened.
            self.driver.find_element(By.ID, "open-file").send_keys(str(path))
            shown = wait_for(lambda: [item.get_attribute("title") for item in
                                      self.driver.find_elements(By.CSS_SELECTOR, "#warnings li")
                                      if item.get_attribute("title")] == expected,
                             what="the warnings list")
            self.assertTrue(shown)
            self.assertEqual(self.song_bytes_on_page(), FAULTY_SONG)
            marked = {int(span.text) for span in
                      self.driver.find_elements(By.CSS_SELECTOR, "#gutter .warned")}
            self.assertEqual(marked, {int(line.split(":")[1]) for line in expected
                                      if line.split(":")[1].isdigit()})
            self.driver.find_element(By.CSS_SELECTOR, "#events-box summary").click()
            listing = events.decode()
            wait_for(lambda: self.driver.find_element(By.ID, "events")
                     .get_attribute("textContent") == listing, what="the events listing")

    def test_download_gives_the_native_wav_and_the_song_file(self):
        song = ROOT / "jihomml" / "07a.mml"
        self.driver.execute_script("""
            const select = document.getElementById('example');
            select.value = '07a.mml';
            select.dispatchEvent(new Event('change'));""")
        self.driver.find_element(By.ID, "download-wav").click()
        self.driver.find_element(By.ID, "download-song").click()
        folder = pathlib.Path(self.downloads.name)
        wav = wait_for(lambda: (folder / "07a.wav").exists() and (folder / "07a.mml").exists()
                       and not list(folder.glob("*.crdownload")), what="the downloads")
        self.assertTrue(wav)
        self.assertEqual((folder / "07a.wav").read_bytes(), native_wav(str(song)))
        self.assertEqual((folder / "07a.mml").read_bytes(), song.read_bytes())
        # The status gives the renderer's summary line.
        with tempfile.TemporaryDirectory() as scratch:
            _, stderr = native(str(song), "-o", str(pathlib.Path(scratch) / "07a.wav"))
        summary = stderr.splitlines()[-1].removeprefix("chimora-render: ")
        self.assertIn(summary, self.driver.find_element(By.ID, "status").text)

    def recorded_play(self, button):
        """Plays in real time through the browser's output and answers the SHA-256 of the
        samples the player scheduled."""
        self.driver.execute_script("self.chimoraRecordPlayback = true;")
        self.driver.find_element(By.ID, button).click()
        wait_for(lambda: self.driver.find_element(By.ID, "status").text.startswith("Played"),
                 seconds=60, what="the playing to end")
        return self.driver.execute_async_script("""
            crypto.subtle.digest('SHA-256', player.recordedSamples()).then((digest) =>
              arguments[0](Array.from(new Uint8Array(digest),
                                      (b) => b.toString(16).padStart(2, '0')).join('')));""")

    def test_play_streams_the_rendered_samples(self):
        self.driver.execute_script("""
            document.getElementById('seconds').value = '';
            document.getElementById('chime').value = 'quarter';""")
        with self.subTest(chime="quarter"):
            self.assertEqual(self.recorded_play("play-chime"),
                             sha256(native_wav("--chime", "quarter")[44:]))
        # It ends on the very block that ends a piece the player asks for (30 blocks), where a
        # stream that only stopped inside a piece would hand out one block more.
        with tempfile.TemporaryDirectory() as folder, self.subTest(song="30 blocks"):
            song = "0t120 o4 @1 l2 c x\n"
            path = pathlib.Path(folder) / "song.mml"
            path.write_bytes(song.replace("\n", "\r\n").encode())
            wav = native_wav(str(path))
            self.assertEqual(len(wav) - 44, 30 * 1500 * 4)
            self.set_editor_text(song)
            self.assertEqual(self.recorded_play("play"), sha256(wav[44:]))

    def test_a_shared_link_opens_the_same_song(self):
        text = "; shared\n0t140 o5 l8 @1 v12 cegb>c<bge x\n1o3 @48 c1 x\n"
        self.set_editor_text(text)
        self.driver.find_element(By.ID, "share").click()
        link = wait_for(lambda: self.driver.find_element(By.ID, "share-link")
                        .get_attribute("value"), what="the link")
        self.assertIn("#n=", link)
        self.driver.get("about:blank")
        browser.open_page(self.driver, link)
        self.assertEqual(self.driver.find_element(By.ID, "text").get_attribute("value"), text)
        self.assertEqual(self.song_bytes_on_page(), text.replace("\n", "\r\n").encode())
        browser.open_page(self.driver, browser.page_url(ARGS.site))

    def test_fits_a_phone_screen(self):
        # 360 px wide with everything open: nothing may stick out sideways (the editor and the
        # events listing scroll inside their own boxes).
        with browser.chromium(width=360, height=740, mobile=True) as phone:
            browser.open_page(phone, browser.page_url(ARGS.site))
            phone.find_element(By.ID, "share").click()
            phone.find_element(By.CSS_SELECTOR, "#events-box summary").click()
            wait_for(lambda: phone.find_element(By.ID, "events").get_attribute("textContent"),
                     what="the events listing")
            self.assertLessEqual(phone.execute_script(
                "return document.documentElement.scrollWidth"), 360)

    def test_the_page_works_from_a_web_server(self):
        class QuietHandler(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *_):
                pass

        handler = functools.partial(QuietHandler, directory=str(ARGS.site))
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        thread = threading.Thread(target=server.serve_forever, daemon=True)
        thread.start()
        try:
            browser.open_page(self.driver, f"http://127.0.0.1:{server.server_port}/index.html")
            song = (ROOT / "jihomml" / "00a.mml").read_bytes()
            self.assertEqual(page_hash(self.driver, "chimoraRender", song, WHOLE_BLOCK_SECONDS),
                             sha256(native_wav(str(ROOT / "jihomml/00a.mml"), "--seconds",
                                               str(WHOLE_BLOCK_SECONDS))[44:]))
        finally:
            server.shutdown()
            server.server_close()
            browser.open_page(self.driver, browser.page_url(ARGS.site))



def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--site", type=pathlib.Path, required=True)
    parser.add_argument("--renderer", type=pathlib.Path, required=True)
    ARGS, rest = parser.parse_known_args()
    ARGS.site = ARGS.site.resolve()
    ARGS.renderer = ARGS.renderer.resolve()
    result = unittest.main(argv=[sys.argv[0], *rest], exit=False, verbosity=2).result
    failed = len({test.id() for test, _ in result.failures + result.errors})
    print(f"web: {result.testsRun - failed} passed, {failed} failed")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
