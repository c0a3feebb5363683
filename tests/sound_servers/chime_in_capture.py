#!/usr/bin/env python3
"""Checks that a sound server's recording holds a rendered chime sample for sample.

Usage: chime_in_capture.py [--pieces] RENDERED CAPTURED

Both files are raw 44,100 Hz 16-bit stereo. Silence before the chime is dropped from the
rendered one; the recording (which starts wherever the server connected it, and may hold other
sound before) must then hold every frame of the chime, unchanged, from where its first tenth of
a second appears. Exit status 0 when it does, 1 with the reason if not.

With --pieces the recording may miss stretches of the chime (a sound server that drops whole
cycles of its graph when the machine is too busy) but must change no sample: at least
half of the chime, cut in pieces of 256 frames, must be found in it unchanged and in order.
"""
import sys

FRAME = 4
PIECE = 256 * FRAME


def first_sound(data: bytes) -> int:
    """Byte offset of the first frame that is not silent, or len(data)."""
    zeros = len(data) - len(data.lstrip(b"\0"))
    return len(data) if zeros == len(data) else zeros - zeros % FRAME


def pieces_in_order(chime: bytes, captured: bytes) -> int:
    """Number of the chime's pieces found unchanged in the recording, in order."""
    found = 0
    position = 0
    for start in range(0, len(chime) - PIECE + 1, PIECE):
        piece = chime[start:start + PIECE]
        if piece.count(0) == len(piece):
            continue
        at = captured.find(piece, position)
        while at >= 0 and at % FRAME:
            at = captured.find(piece, at + 1)
        if at >= 0:
            found += 1
            position = at + PIECE
    return found


def main() -> int:
    arguments = sys.argv[1:]
    by_pieces = arguments[0] == "--pieces"
    if by_pieces:
        arguments = arguments[1:]
    rendered = open(arguments[0], "rb").read()
    captured = open(arguments[1], "rb").read()
    chime = rendered[first_sound(rendered):]
    if not chime:
        print("the rendered chime is silent")
        return 1
    if by_pieces:
        sounding = sum(1 for start in range(0, len(chime) - PIECE + 1, PIECE)
                       if chime[start:start + PIECE].count(0) != PIECE)
        found = pieces_in_order(chime, captured)
        print(f"{found} of {sounding} pieces of the chime heard unchanged and in order")
        return 0 if found * 2 >= sounding else 1
    start = captured.find(chime[:4410 * FRAME])
    while start >= 0 and start % FRAME:
        start = captured.find(chime[:4410 * FRAME], start + 1)
    if start < 0:
        start = first_sound(captured)
        print(f"the chime's beginning is not in the recording ({len(captured)} bytes, sound from "
              f"frame {start // FRAME})")
        return 1
    heard = captured[start:start + len(chime)]
    if heard == chime:
        print(f"chime heard exactly: {len(chime) // FRAME} frames from frame {start // FRAME}")
        return 0
    same = next((i for i, (a, b) in enumerate(zip(heard, chime)) if a != b), min(len(heard), len(chime)))
    print(f"the recording differs from the rendered chime at frame {same // FRAME} of "
          f"{len(chime) // FRAME} (recording {len(captured)} bytes, chime from frame {start // FRAME})")
    return 1


if __name__ == "__main__":
    sys.exit(main())
