#!/usr/bin/env python3
"""Builds and runs the README's C example and runs its Python example against this build's
library, each in an empty folder, and checks the tone file each one saves.

Usage: readme_examples_check.py README C_COMPILER INCLUDE_DIR LIBRARY_DIR
"""
import os
import subprocess
import sys
import tempfile

# Run from the source tree: leave no compiled module behind in it.
sys.dont_write_bytecode = True
from readme_code import C_EXAMPLE_TONE, PYTHON_EXAMPLE_TONE, check_tone_file, compile_c_example, write_example


def main():
    readme, compiler = sys.argv[1:3]
    include_dir, lib_dir = (os.path.abspath(p) for p in sys.argv[3:5])
    # The examples name the library as users have it installed; here the build's copy stands in.
    environment = dict(os.environ, LD_LIBRARY_PATH=lib_dir)

    with tempfile.TemporaryDirectory() as folder:
        program = compile_c_example(readme, compiler, folder, include_dir, lib_dir, os.path.join(folder, "a440"))
        subprocess.run([program], cwd=folder, env=environment, check=True)
        check_tone_file(os.path.join(folder, C_EXAMPLE_TONE[0]), C_EXAMPLE_TONE[1])

    with tempfile.TemporaryDirectory() as folder:
        script = write_example(readme, "python", folder, "a440.py")
        subprocess.run([sys.executable, script], cwd=folder, env=environment, check=True)
        check_tone_file(os.path.join(folder, PYTHON_EXAMPLE_TONE[0]), PYTHON_EXAMPLE_TONE[1])
    print("README examples build, run and save their tones")
    return 0


if __name__ == "__main__":
    sys.exit(main())
