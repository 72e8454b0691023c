#!/usr/bin/env python3
"""Builds and runs the README's C example and runs its Python example against this build's
library, each in an empty folder, and checks the tone file each one saves.

Usage: readme_examples_check.py README C_COMPILER INCLUDE_DIR LIBRARY_DIR
"""
import os
import sys

# Run from the source tree: leave no compiled module behind in it.
sys.dont_write_bytecode = True
from readme_code import run_examples


def main():
    readme, compiler = sys.argv[1:3]
    include_dir, lib_dir = (os.path.abspath(p) for p in sys.argv[3:5])
    # The examples name the library as users have it installed; here the build's copy stands in.
    environment = dict(os.environ, LD_LIBRARY_PATH=lib_dir)

    run_examples(readme, compiler, include_dir, lib_dir, environment)
    print("README examples build, run and save their tones")
    return 0


if __name__ == "__main__":
    sys.exit(main())
