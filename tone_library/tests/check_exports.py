#!/usr/bin/env python3
"""The shared library exports exactly the four functions; the DLL with their fixed ordinals.
Usage: check_exports.py LIBRARY (an ELF .so or a PE .dll)"""
import re
import subprocess
import sys

EXPECTED = {"SaveAttSinWav": 1, "PlayAttSinWav": 2, "SaveSinWav": 3, "PlaySinWav": 4}


def elf_exports(path):
    listing = subprocess.run(["nm", "-D", "--defined-only", path], capture_output=True, text=True, check=True)
    return {line.split()[-1] for line in listing.stdout.splitlines() if line.split()[1] in "TtWDdBbRrVv"}


def dll_exports(path):
    listing = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", path], capture_output=True, text=True,
                             check=True).stdout
    base = int(re.search(r"Ordinal Base\s+(\d+)", listing).group(1))
    table = listing.split("[Ordinal/Name Pointer] Table", 1)[1].strip().split("\n\n", 1)[0]
    return {name: int(index) + base for index, name in re.findall(r"\[\s*(\d+)\]\s+(\w+)", table)}


library = sys.argv[1]
if library.endswith(".dll"):
    found = dll_exports(library)
    if found != EXPECTED:
        sys.exit(f"exports by ordinal: {found}, expected {EXPECTED}")
else:
    found = elf_exports(library)
    if found != set(EXPECTED):
        sys.exit(f"exported symbols: {sorted(found)}, expected {sorted(EXPECTED)}")
print(f"{library}: exactly {sorted(found)}")
