#!/usr/bin/env python3
"""Unpacks the Windows ZIP into an empty folder and starts the program from there under Wine.

Usage (inside scripts/with-desktop.sh, Wine set up by scripts/wine-env.sh):
  zip_check.py PACKAGE.zip VERSION OBJDUMP WINDRES C_COMPILER README

The ZIP holds exactly the program, the library with its header and import library, the README
with its screenshots and the licence; the binaries import nothing but each other and Windows'
own DLLs; the program's version record carries the version; the README's C example builds
against the unpacked header and import library and runs; and the program starts and shows its
window with nothing else beside it.
"""
import os
import re
import subprocess
import sys
import tempfile
import time
import zipfile

# Run from the source tree: leave no compiled module behind in it.
sys.dont_write_bytecode = True
from readme_code import C_EXAMPLE_TONE, check_tone_file, compile_c_example

SKIP = 77
CONTENTS = {
    "bin/Ondalis.exe", "bin/vaskel_wav.dll", "include/vaskel_wav.h", "lib/libvaskel_wav.dll.a",
    "README.md", "LICENSE", "docs/ondalis-windows.png", "docs/ondalis-linux.png",
}


def output(*command, **options):
    return subprocess.run(command, check=True, capture_output=True, text=True, **options).stdout


def wine_environment():
    environment = dict(os.environ)
    # Wine finds DLLs on WINEPATH too; the unpacked folder must do without it.
    environment.pop("WINEPATH", None)
    return environment


def check_imports(objdump, bindir):
    """Each DLL the binaries import ships beside them or is part of Windows."""
    system32 = os.path.join(os.environ.get("WINEPREFIX", os.path.expanduser("~/.wine")), "drive_c", "windows", "system32")
    system_dlls = {name.lower() for name in os.listdir(system32)}
    shipped = {name.lower() for name in os.listdir(bindir)}
    for binary in ("Ondalis.exe", "vaskel_wav.dll"):
        imports = re.findall(r"DLL Name: (\S+)", output(objdump, "-p", os.path.join(bindir, binary)))
        assert imports, f"no imports read from {binary}"
        foreign = [name for name in imports if name.lower() not in shipped | system_dlls]
        assert not foreign, f"{binary} needs DLLs that are neither shipped nor part of Windows: {foreign}"


def check_version_record(windres, program, version):
    numbers = (version.split(".") + ["0"] * 4)[:4]
    resources = output(windres, "-i", program, "-O", "rc")
    assert re.search(r"^\s*FILEVERSION %s$" % ", ".join(numbers), resources, re.MULTILINE), "FILEVERSION"
    assert re.search(r"^\s*PRODUCTVERSION %s$" % ", ".join(numbers), resources, re.MULTILINE), "PRODUCTVERSION"
    assert 'VALUE "FileVersion", "%s"' % ".".join(numbers) in resources, "FileVersion text"
    assert 'VALUE "ProductVersion", "1.0.0.0"' in resources, "ProductVersion text"
    assert 'VALUE "Translation", 0x411, 932' in resources, "Japanese, code page 932"
    assert 'name=""Ondalis"" version=""%s""' % ".".join(numbers) in resources, "manifest version"


def windows_titled(title):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title],
                           capture_output=True, text=True)
    return found.stdout.split()


def check_program_starts(bindir):
    assert not windows_titled("Ondalis"), "an Ondalis window is already open"
    process = subprocess.Popen(["wine", "Ondalis.exe"], cwd=bindir, env=wine_environment(),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        # Wine's first start of a program on a fresh desktop can take a while.
        deadline = time.monotonic() + 60
        while not windows_titled("Ondalis"):
            assert process.poll() is None, f"Ondalis.exe ended with {process.returncode} before showing its window"
            assert time.monotonic() < deadline, "no Ondalis window within 60 s"
            time.sleep(0.5)
        time.sleep(2)
        assert process.poll() is None, f"Ondalis.exe ended with {process.returncode} after showing its window"
    finally:
        process.kill()
        process.wait()


def main():
    package, version, objdump, windres, compiler, readme = sys.argv[1:7]
    if not os.environ.get("DISPLAY"):
        print("skipped: run inside scripts/with-desktop.sh (missing DISPLAY)")
        return SKIP
    assert os.path.isfile(package), f"{package} not found: run `cpack --preset windows` first"
    top = os.path.basename(package)[: -len(".zip")]

    with tempfile.TemporaryDirectory() as folder:
        with zipfile.ZipFile(package) as archive:
            names = {name for name in archive.namelist() if not name.endswith("/")}
            assert names == {f"{top}/{name}" for name in CONTENTS}, f"ZIP contents: {sorted(names)}"
            archive.extractall(folder)
        root = os.path.join(folder, top)
        bindir = os.path.join(root, "bin")

        check_imports(objdump, bindir)
        check_version_record(windres, os.path.join(bindir, "Ondalis.exe"), version)

        # The README's C example, built as it tells Windows users to, run from another folder.
        program = compile_c_example(readme, compiler, folder, os.path.join(root, "include"),
                                    os.path.join(root, "lib"), os.path.join(bindir, "a440.exe"))
        with tempfile.TemporaryDirectory() as work:
            subprocess.run(["wine", program], cwd=work, env=wine_environment(), check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            check_tone_file(os.path.join(work, C_EXAMPLE_TONE[0]), C_EXAMPLE_TONE[1])
        os.remove(program)

        check_program_starts(bindir)
    print("unpacked package complete and the program starts from it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
