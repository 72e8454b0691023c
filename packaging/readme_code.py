"""The README's code examples, and the check of the tone files they save.

The README has exactly one ```c and one ```python block; the tests build and run them as they
stand, so the examples users copy are known to work.
"""
import os
import re
import struct
import subprocess
import sys
import tempfile

# What each example saves: (file name, decay time in seconds). Both are 440 Hz decaying tones.
C_EXAMPLE_TONE = ("a440.wav", 3.0)
PYTHON_EXAMPLE_TONE = ("a440.wav", 2.0)
SAMPLE_RATE = 44100
HEADER_BYTES = 44


def code_block(readme, language):
    with open(readme, encoding="utf-8") as file:
        text = file.read()
    blocks = re.findall(r"^```%s\n(.*?)^```$" % re.escape(language), text, re.DOTALL | re.MULTILINE)
    assert len(blocks) == 1, f"the README should have one ```{language} block, has {len(blocks)}"
    return blocks[0]


def write_example(readme, language, folder, name):
    path = os.path.join(folder, name)
    with open(path, "w", encoding="utf-8") as file:
        file.write(code_block(readme, language))
    return path


def compile_c_example(readme, compiler, folder, include_dir, lib_dir, output, extra=()):
    """Compiles the C example warnings-clean against the given header and library folders."""
    source = write_example(readme, "c", folder, "a440.c")
    command = [compiler, "-std=c11", "-Wall", "-Wextra", "-Werror", source, "-o", output]
    if include_dir:
        command.append("-I" + include_dir)
    if lib_dir:
        command.append("-L" + lib_dir)
    command += ["-lvaskel_wav", *extra]
    subprocess.run(command, check=True)
    return output


def check_tone_file(path, seconds):
    """A 16-bit mono 44.1 kHz PCM WAV file of the given length whose tone starts at zero."""
    samples = round(seconds * SAMPLE_RATE)
    size = os.path.getsize(path)
    assert size == HEADER_BYTES + 2 * samples, f"{path}: {size} bytes, expected {HEADER_BYTES + 2 * samples}"
    with open(path, "rb") as file:
        header = file.read(HEADER_BYTES)
        first = file.read(2 * 100)
    riff, riff_size, wave, fmt, fmt_size, tag, channels, rate, byte_rate, align, bits, data, data_size = \
        struct.unpack("<4sI4s4sIHHIIHH4sI", header)
    assert (riff, wave, fmt, data) == (b"RIFF", b"WAVE", b"fmt ", b"data")
    assert (riff_size, data_size) == (size - 8, 2 * samples)
    assert (fmt_size, tag, channels, rate, byte_rate, align, bits) == (16, 1, 1, SAMPLE_RATE, 2 * SAMPLE_RATE, 2, 16)
    values = struct.unpack("<100h", first)
    assert values[0] == 0 and max(values) > 0, "a sine that starts at zero and rises"


def run_examples(readme, compiler, include_dir, lib_dir, environment):
    """Builds and runs the README's C example and runs its Python example, each in a folder of
    its own, and checks the tone file each saves."""
    with tempfile.TemporaryDirectory() as folder:
        program = compile_c_example(readme, compiler, folder, include_dir, lib_dir, os.path.join(folder, "a440"))
        subprocess.run([program], cwd=folder, env=environment, check=True)
        check_tone_file(os.path.join(folder, C_EXAMPLE_TONE[0]), C_EXAMPLE_TONE[1])
    with tempfile.TemporaryDirectory() as folder:
        script = write_example(readme, "python", folder, "a440.py")
        subprocess.run([sys.executable, script], cwd=folder, env=environment, check=True)
        check_tone_file(os.path.join(folder, PYTHON_EXAMPLE_TONE[0]), PYTHON_EXAMPLE_TONE[1])
