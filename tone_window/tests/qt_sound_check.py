#!/usr/bin/env python3
"""The real Linux program on the test desktop, driven from the keyboard, heard through the sink.

Usage: qt_sound_check.py ONDALIS SCREENSHOT.png

Needs DISPLAY and PULSE_SERVER (scripts/with-desktop.sh); exits 77 (skipped) without them.
Types 660 Hz with a 1 s decay and plays it with Tab and Enter, then checks in the recording of
the sink's monitor that the tone has the typed pitch and falls by 60 dB over the decay time; then
starts a 10 s tone, types frequency 0, plays that, and checks that the sound stops. The window is
photographed as it starts, and closing it ends the program.
"""
import array
import math
import os
import shutil
import subprocess
import sys
import tempfile
import time

RATE = 44100
SKIP = 77


def xdotool(*args, timeout=10):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True,
                          timeout=timeout).stdout.strip()


def keys(*names):
    xdotool("key", "--delay", "60", *names)
    time.sleep(0.15)


def type_text(text):
    xdotool("type", "--delay", "60", text)
    time.sleep(0.15)


def find_window(process):
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise AssertionError(f"Ondalis ended at start-up with {process.returncode}")
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Ondalis$"],
                               capture_output=True, text=True)
        if found.returncode == 0 and found.stdout.split():
            return found.stdout.split()[0]
        time.sleep(0.1)
    raise AssertionError("the Ondalis window did not appear")


def load(path):
    samples = array.array("h")
    with open(path, "rb") as raw:
        samples.frombytes(raw.read())
    if sys.byteorder != "little":
        samples.byteswap()
    return samples


def onset(samples, start, threshold=1000):
    for i in range(start, len(samples)):
        if abs(samples[i]) > threshold:
            return i
    raise AssertionError(f"no sound after {start / RATE:.2f} s of the recording")


def rms(samples, start, length):
    window = samples[start:start + length]
    return math.sqrt(sum(s * s for s in window) / max(len(window), 1))


def pitch(samples, start, length):
    """Frequency from the median cycle between rising zero crossings, interpolated between
    samples: a dropout in the recording (the sound server under load) spoils a few cycles, not
    the measure."""
    crossings = []
    for i in range(start, start + length - 1):
        a, b = samples[i], samples[i + 1]
        if a < 0 <= b:
            crossings.append(i + (-a) / (b - a))
    assert len(crossings) > 10, "too few cycles to measure a pitch"
    periods = sorted(b - a for a, b in zip(crossings, crossings[1:]))
    return RATE / periods[len(periods) // 2]


def decay_slope(samples, start, seconds):
    """Least-squares slope of the level in dB per second over 20 ms windows."""
    step = RATE // 50
    points = []
    for k in range(int(seconds * 50)):
        level = rms(samples, start + k * step, step)
        if level > 0:
            points.append(((k + 0.5) / 50, 20 * math.log10(level)))
    n = len(points)
    mean_t = sum(t for t, _ in points) / n
    mean_l = sum(l for _, l in points) / n
    return sum((t - mean_t) * (l - mean_l) for t, l in points) / sum((t - mean_t) ** 2 for t, _ in points)


def drive(ondalis, screenshot, recording):
    parec = subprocess.Popen(["parec", "-d", os.environ["ONDALIS_SINK_MONITOR"], "--format=s16le",
                              f"--rate={RATE}", "--channels=1", "--latency-msec=20", recording])
    program = subprocess.Popen([ondalis])
    try:
        window = find_window(program)
        xdotool("windowactivate", "--sync", window)
        time.sleep(0.8)
        subprocess.run(["import", "-frame", "-window", window, screenshot], check=True, timeout=20)

        # The frequency box has the focus with its text selected, so typing replaces it.
        type_text("660")
        keys("Tab", "Tab")
        type_text("1")
        keys("shift+Tab", "Return")
        first_press = time.monotonic()
        time.sleep(1.6)

        keys("Tab")
        type_text("10")
        keys("shift+Tab", "Return")
        long_press = time.monotonic()
        time.sleep(1.0)
        keys("shift+Tab")
        type_text("0")
        keys("Tab", "Return")
        stop_press = time.monotonic()
        time.sleep(1.2)

        keys("alt+F4")
        assert program.wait(timeout=10) == 0, "closing the window should end the program normally"
        return long_press - first_press, stop_press - long_press
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
        parec.terminate()
        parec.wait()


def check(samples, long_after_first, stop_after_long):
    first = onset(samples, 0)
    assert abs(pitch(samples, first, RATE // 2) - 660) < 0.5, "the tone should have the typed pitch"
    peak = max(abs(s) for s in samples[first:first + RATE // 10])
    assert peak > 26000, f"volume 100 % should reach near full scale, peak {peak}"
    slope = decay_slope(samples, first + RATE // 100, 0.8)
    assert -66 < slope < -54, f"a 1 s decay falls by 60 dB per second, measured {slope:.1f} dB/s"

    second = onset(samples, first + int(1.3 * RATE))
    assert abs((second - first) / RATE - long_after_first) < 0.3, "the second tone starts with its key press"
    stop = second + int(stop_after_long * RATE)
    before = rms(samples, second + RATE // 5, stop - second - RATE // 2)
    assert before > 3000, f"the 10 s tone should still sound before frequency 0, rms {before:.0f}"
    after = samples[stop + int(0.4 * RATE):]
    assert len(after) > RATE // 2, "the recording should go on after the stop"
    loudest = max(abs(s) for s in after)
    assert loudest < 30, f"frequency 0 should silence the tone, loudest sample {loudest}"
    print(f"pitch ok, decay {slope:.1f} dB/s, stopped (peak after stop {loudest})")


def main():
    ondalis, screenshot = sys.argv[1], sys.argv[2]
    needed = ["xdotool", "parec", "import"]
    if not os.environ.get("DISPLAY") or not os.environ.get("PULSE_SERVER") or not all(map(shutil.which, needed)):
        print("needs the test desktop (scripts/with-desktop.sh) with xdotool, parec and import")
        return SKIP
    with tempfile.TemporaryDirectory() as scratch:
        recording = os.path.join(scratch, "sink.raw")
        long_after_first, stop_after_long = drive(ondalis, screenshot, recording)
        check(load(recording), long_after_first, stop_after_long)
    return 0


if __name__ == "__main__":
    sys.exit(main())
