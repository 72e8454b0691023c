"""End to end with real sound: Ondalis.exe under Wine plays into the desktop's null sink, and the
sink's monitor is recorded and measured.

Usage (inside scripts/with-desktop.sh): sound_test.py BINDIR
"""
import array
import math
import os
import subprocess
import sys
import tempfile
import time
import unittest

from ondalis_desktop import Ondalis, require_desktop

RATE = 44100
BINDIR = None


class Recording:
    """The sink's monitor, 16-bit mono at the tone's own rate, for as long as the context lasts.

    A stream of silence keeps the sink running throughout: an idle sink's monitor delivers
    nothing, which would cut the silences out of the recording."""

    FORMAT = ["--format=s16le", "--rate=%d" % RATE, "--channels=1", "--raw"]

    def __enter__(self):
        self.file = tempfile.TemporaryFile()
        self.silence = subprocess.Popen(["pacat", "--playback"] + self.FORMAT + ["/dev/zero"])
        self.process = subprocess.Popen(
            ["parec", "--device=" + os.environ["ONDALIS_SINK_MONITOR"], "--latency-msec=20"] + self.FORMAT,
            stdout=self.file)
        time.sleep(0.5)
        return self

    def __exit__(self, *exc):
        for process in (self.process, self.silence):
            process.terminate()
            process.wait(timeout=10)
        self.file.seek(0)
        data = self.file.read()
        self.file.close()
        self.samples = array.array("h")
        self.samples.frombytes(data[:len(data) // 2 * 2])
        if sys.byteorder != "little":
            self.samples.byteswap()
        return False


def onset(samples, start, threshold=1000):
    return next(i for i in range(start, len(samples)) if abs(samples[i]) > threshold)


def last_sound(samples, threshold=30):
    return next(i for i in range(len(samples) - 1, -1, -1) if abs(samples[i]) > threshold)


def median(values):
    ordered = sorted(values)
    middle = len(ordered) // 2
    return ordered[middle] if len(ordered) % 2 else (ordered[middle - 1] + ordered[middle]) / 2


def frequency(samples, begin, end):
    """From the rising zero crossings, interpolated between samples, as the median over 50 ms
    windows: a short underrun in the sound path leaves a gap that only spoils its own window."""
    def window_frequency(b):
        crossings = [i - 1 + samples[i - 1] / (samples[i - 1] - samples[i])
                     for i in range(b + 1, b + RATE // 20) if samples[i - 1] < 0 <= samples[i]]
        return (len(crossings) - 1) * RATE / (crossings[-1] - crossings[0]) if len(crossings) > 1 else None
    estimates = (window_frequency(b) for b in range(begin, end - RATE // 20, RATE // 20))
    return median(f for f in estimates if f is not None)


def level_db(samples, begin, length=RATE // 20):
    window = samples[begin:begin + length]
    energy = sum(x * x for x in window)
    return 10 * math.log10(energy / len(window)) if energy else None


def slope_db_per_second(samples, begin, seconds):
    """The median of the slopes between all pairs of levels taken every 0.1 s (robust against
    the odd gap)."""
    levels = [(t / 10, level_db(samples, begin + int(t / 10 * RATE))) for t in range(int(seconds * 10))]
    points = [(t, db) for t, db in levels if db is not None]  # a window lost to an underrun
    return median((db2 - db1) / (t2 - t1) for i, (t1, db1) in enumerate(points) for t2, db2 in points[i + 1:])


class PlayedTone(unittest.TestCase):
    def test_typed_pitch_and_decay_and_frequency_zero_silences(self):
        with Ondalis(BINDIR) as app, Recording() as recording:
            app.key("Tab", "Return")  # the boxes as they start: 440 Hz, 3 s, 100 %
            time.sleep(4.0)
            app.key("Tab")
            app.type("10")  # decay time
            app.key("shift+Tab", "Return")
            time.sleep(1.5)
            app.key("shift+Tab")
            app.type("0")  # frequency 0: stop
            app.key("Tab", "Return")
            time.sleep(2.0)
        samples = recording.samples

        first = onset(samples, 0)
        self.assertAlmostEqual(frequency(samples, first + RATE // 20, first + RATE), 440.0, delta=0.5)
        # 60 dB down over the 3 s decay time: 20 dB per second.
        slope = slope_db_per_second(samples, first + RATE // 10, 2.5)
        self.assertAlmostEqual(slope * 3, -60.0, delta=4.0)

        # The second tone would still sound at about -6 dB a second; frequency 0 ends it at once.
        second = onset(samples, first + int(3.3 * RATE))
        self.assertAlmostEqual(frequency(samples, second + RATE // 20, second + RATE // 2), 440.0, delta=0.5)
        self.assertAlmostEqual(slope_db_per_second(samples, second + RATE // 10, 0.8) * 10, -60.0, delta=10.0)
        end = last_sound(samples)
        self.assertLess(end - second, 5 * RATE)
        self.assertGreater(level_db(samples, end - RATE // 20), level_db(samples, second) - 40)
        self.assertGreater(len(samples) - end, RATE)


if __name__ == "__main__":
    require_desktop("PULSE_SERVER", "ONDALIS_SINK_MONITOR")
    BINDIR = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0], "-v"])
