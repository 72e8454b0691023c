#!/usr/bin/env python3
"""Installs the build into a scratch prefix and checks the installed copy.

Usage: qt_install_check.py CMAKE BUILD_DIR BINDIR LIBDIR INCLUDEDIR DATADIR

The program, the library and its header and the desktop entry with its icon land in their
places; the entry passes desktop-file-validate and names a program and icon that are there; the
installed program loads the installed library (not the build's) and keeps running offscreen.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time


def desktop_entry(path):
    values = {}
    with open(path, encoding="utf-8") as entry:
        for line in entry:
            if "=" in line and not line.startswith("#"):
                key, value = line.rstrip("\n").split("=", 1)
                values[key] = value
    return values


def check_installed_program(program, prefix):
    libraries = subprocess.run(["ldd", program], check=True, capture_output=True, text=True).stdout
    line = next(l for l in libraries.splitlines() if "libvaskel_wav.so" in l)
    resolved = os.path.realpath(line.split("=>")[1].split("(")[0].strip())
    assert resolved.startswith(os.path.realpath(prefix) + os.sep), f"library found outside the prefix: {line}"

    environment = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    process = subprocess.Popen([program], env=environment, stderr=subprocess.PIPE, text=True)
    try:
        time.sleep(2)
        assert process.poll() is None, f"installed program ended with {process.returncode}: {process.stderr.read()}"
    finally:
        process.terminate()
        process.wait(timeout=10)


def main():
    cmake, build, bindir, libdir, includedir, datadir = sys.argv[1:7]
    validate = shutil.which("desktop-file-validate")
    assert validate, "desktop-file-validate (desktop-file-utils) is needed"
    with tempfile.TemporaryDirectory() as prefix:
        subprocess.run([cmake, "--install", build, "--prefix", prefix], check=True, stdout=subprocess.DEVNULL)
        program = os.path.join(prefix, bindir, "Ondalis")
        entry = os.path.join(prefix, datadir, "applications", "ondalis.desktop")
        expected = [
            program,
            os.path.join(prefix, libdir, "libvaskel_wav.so"),
            os.path.join(prefix, includedir, "vaskel_wav.h"),
            entry,
            os.path.join(prefix, datadir, "icons", "hicolor", "32x32", "apps", "ondalis.png"),
        ]
        for path in expected:
            assert os.path.isfile(path), f"not installed: {os.path.relpath(path, prefix)}"
        assert os.access(program, os.X_OK)

        subprocess.run([validate, entry], check=True)
        values = desktop_entry(entry)
        assert os.path.basename(values["Exec"].split()[0]) == "Ondalis"
        assert values["Icon"] == "ondalis"
        with open(expected[-1], "rb") as icon:
            header = icon.read(24)
        assert header[:8] == b"\x89PNG\r\n\x1a\n", "the icon should be a PNG"
        assert int.from_bytes(header[16:20], "big") == 32 and int.from_bytes(header[20:24], "big") == 32

        check_installed_program(program, prefix)
    print("installed copy complete and running")
    return 0


if __name__ == "__main__":
    sys.exit(main())
