#!/usr/bin/env python3
"""Assembles the web page's folder: the static files, the songs as a script, and the worker's
source (the emscripten module with the worker's message handler) as a string in a script, since
a page opened from file:// can neither fetch files nor start a worker from one."""
import argparse
import json
import pathlib
import re
import shutil


def song_title(text: str, name: str) -> str:
    """The quoted title in the song's first comment line, such as "Ode to Joy", or else that
    line up to its first colon or full stop."""
    first = text.split("\r\n", 1)[0]
    quoted = re.search(r'"([^"]+)"', first)
    if quoted:
        return quoted.group(1)
    described = re.match(r";\s*([^:.]+)", first)
    return described.group(1).strip() if described else name


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("--glue", required=True, help="the emscripten module (SINGLE_FILE)")
    parser.add_argument("--worker", required=True, help="the worker's message handler")
    parser.add_argument("--static-dir", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--songs", nargs="+", required=True)
    parser.add_argument("--static", nargs="+", required=True)
    args = parser.parse_args()

    out = pathlib.Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    for name in args.static:
        shutil.copyfile(pathlib.Path(args.static_dir) / name, out / name)

    songs = []
    for path in map(pathlib.Path, args.songs):
        # Latin-1 keeps every byte as one character; the songs are ASCII, and the page turns
        # the text back into the same bytes.
        text = path.read_bytes().decode("latin-1")
        songs.append({"name": path.name, "title": song_title(text, path.name), "text": text})
    (out / "songs.js").write_text(
        "// The songs that come with the clock, as their files' text.\n"
        "self.CHIMORA_SONGS = " + json.dumps(songs, indent=0) + ";\n")

    worker = pathlib.Path(args.glue).read_text() + "\n" + pathlib.Path(args.worker).read_text()
    (out / "chimora-engine.js").write_text(
        "// The render worker's source: the engine in WebAssembly and its message handler.\n"
        "self.CHIMORA_WORKER_SOURCE = " + json.dumps(worker) + ";\n")


if __name__ == "__main__":
    main()
