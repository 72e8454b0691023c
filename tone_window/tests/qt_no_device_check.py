#!/usr/bin/env python3
"""The real Linux program with no audio device at all (SDL given a driver that does not exist):
after a press on the play button the window goes on answering the keyboard, and closing it
right away ends the program normally.

Usage: qt_no_device_check.py ONDALIS   (needs DISPLAY; exits 77, skipped, without it)"""
import os
import subprocess
import sys
import time

from qt_sound_check import SKIP, find_window, keys, xdotool


def main():
    if not os.environ.get("DISPLAY"):
        print("needs the test desktop (scripts/with-desktop.sh)")
        return SKIP
    program = subprocess.Popen([sys.argv[1]], env={**os.environ, "SDL_AUDIODRIVER": "none-such"})
    try:
        window = find_window(program)
        xdotool("windowactivate", "--sync", window)
        time.sleep(0.5)
        keys("Tab", "Return")  # the play button, with the boxes as they start
        started = time.monotonic()
        keys("alt+F4")
        code = program.wait(timeout=10)
        assert code == 0, f"closing the window should end the program normally, got {code}"
        print(f"answered and closed {time.monotonic() - started:.2f} s after the play request")
        return 0
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()


if __name__ == "__main__":
    sys.exit(main())
