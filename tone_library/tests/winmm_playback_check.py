#!/usr/bin/env python3
"""Records the PulseAudio sink monitor while a command runs, then checks the recording: the
looped tone was heard at its pitch for about as long as it was meant to sound, and the stop
left silence behind. Usage: winmm_playback_check.py FREQUENCY COMMAND..."""
import array
import os
import subprocess
import sys
import time

RATE = 44100


def record(command):
    recorder = subprocess.Popen(
        ["parec", "-d", os.environ["ONDALIS_SINK_MONITOR"], "--format=s16le", f"--rate={RATE}",
         "--channels=1", "--latency-msec=20"], stdout=subprocess.PIPE)
    time.sleep(0.5)
    result = subprocess.run(command)
    time.sleep(0.3)
    recorder.terminate()
    data = recorder.communicate()[0]
    samples = array.array("h", data[: len(data) - len(data) % 2])
    return result.returncode, samples


def loud_span(samples, threshold=1000):
    loud = [i for i, s in enumerate(samples) if abs(s) > threshold]
    return (loud[0], loud[-1]) if loud else (None, None)


def pitch(samples):
    crossings = sum(1 for a, b in zip(samples, samples[1:]) if a < 0 <= b)
    return crossings * RATE / len(samples)


def main():
    frequency = float(sys.argv[1])
    code, samples = record(sys.argv[2:])
    if code != 0:
        sys.exit(f"the playing program failed ({code})")
    first, last = loud_span(samples)
    if first is None:
        sys.exit("nothing was heard")
    # The last 0.3 s of the steady tone, well away from the decaying tone it replaced. (Wine's
    # sound output can take a second to start, so how long the tone was heard varies.)
    steady = samples[last - int(0.3 * RATE):last]
    heard = pitch(steady)
    print(f"heard {heard:.1f} Hz for {(last - first) / RATE:.2f} s; {(len(samples) - last) / RATE:.2f} s of silence after")
    if abs(heard - frequency) > 0.01 * frequency:
        sys.exit(f"expected {frequency} Hz")
    if (last - first) / RATE < 0.5:
        sys.exit("the looped tone stopped too early")
    if (len(samples) - last) / RATE < 0.4:
        sys.exit("the tone went on after the stop")


main()
