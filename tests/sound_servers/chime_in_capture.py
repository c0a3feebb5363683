#!/usr/bin/env python3
"""Checks that a sound server's recording holds a rendered chime sample for sample.

Usage: chime_in_capture.py RENDERED CAPTURED

Both files are raw 44,100 Hz 16-bit stereo. Silence before the chime is dropped from both (the
server's recording starts wherever it connected), then the recording must go on with every
frame of the rendered chime, unchanged. Exit status 0 when it does, 1 with the reason if not.
"""
import sys

FRAME = 4


def first_sound(data: bytes) -> int:
    """Byte offset of the first frame that is not silent, or len(data)."""
    zeros = len(data) - len(data.lstrip(b"\0"))
    return len(data) if zeros == len(data) else zeros - zeros % FRAME


def main() -> int:
    rendered = open(sys.argv[1], "rb").read()
    captured = open(sys.argv[2], "rb").read()
    chime = rendered[first_sound(rendered):]
    if not chime:
        print("the rendered chime is silent")
        return 1
    start = first_sound(captured)
    heard = captured[start:start + len(chime)]
    if start == len(captured):
        print(f"the recording ({len(captured)} bytes) is silent")
        return 1
    if heard == chime:
        print(f"chime heard exactly: {len(chime) // FRAME} frames from frame {start // FRAME}")
        return 0
    same = next((i for i, (a, b) in enumerate(zip(heard, chime)) if a != b), min(len(heard), len(chime)))
    print(f"the recording differs from the rendered chime at frame {same // FRAME} of "
          f"{len(chime) // FRAME} (recording {len(captured)} bytes, sound from frame {start // FRAME})")
    return 1


if __name__ == "__main__":
    sys.exit(main())
