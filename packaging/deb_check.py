#!/usr/bin/env python3
"""Installs the Debian package into this system with apt-get, checks and runs what it installed,
and removes it again, also when a check fails. Needs root (CI runs as root on a throwaway machine).

Usage: deb_check.py PACKAGE.deb VERSION C_COMPILER README

The package carries the given version and dependencies computed from its binaries; it installs
the program, the library and its header, the desktop entry, the icon in the theme's usual sizes
and valid AppStream metadata; the installed program runs headless; the README's examples build
and run against the installed library; and purging leaves none of the package's files behind.
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

# Run from the source tree: leave no compiled module behind in it.
sys.dont_write_bytecode = True
from readme_code import run_examples

SKIP = 77
NAME = "ondalis"
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
METAINFO = "/usr/share/metainfo/example.ondalis.Ondalis.metainfo.xml"
DESKTOP_ENTRY = "/usr/share/applications/ondalis.desktop"
EXPECTED_FILES = [
    "/usr/bin/Ondalis",
    "/usr/lib/libvaskel_wav.so",
    "/usr/include/vaskel_wav.h",
    DESKTOP_ENTRY,
    METAINFO,
    "/usr/share/doc/ondalis/copyright",
    "/usr/share/doc/ondalis/README.md",
] + ["/usr/share/icons/hicolor/%dx%d/apps/ondalis.png" % (s, s) for s in ICON_SIZES]
# Libraries the binaries link, each of which must have become a dependency.
EXPECTED_DEPENDENCIES = ("libc6", "libstdc++6", "libqt6widgets6", "libsdl2-2.0-0")
APT_ENVIRONMENT = dict(os.environ, DEBIAN_FRONTEND="noninteractive")


def output(*command, **options):
    return subprocess.run(command, check=True, capture_output=True, text=True, **options).stdout


def installed():
    status = subprocess.run(["dpkg-query", "-W", "-f=${Status}", NAME], capture_output=True, text=True)
    return status.returncode == 0 and "installed" in status.stdout.split()


def purge():
    subprocess.run(["apt-get", "remove", "--purge", "-y", "-q", NAME], env=APT_ENVIRONMENT, check=True,
                   stdout=subprocess.DEVNULL)


def check_package_file(deb, version):
    fields = dict(line.split(": ", 1) for line in
                  output("dpkg-deb", "--field", deb, "Package", "Version", "Depends").splitlines())
    assert fields["Package"] == NAME and fields["Version"] == version, fields
    depends = {alternative.split()[0] for item in fields["Depends"].split(",") for alternative in item.split("|")}
    missing = [d for d in EXPECTED_DEPENDENCIES if d not in depends]
    assert not missing, f"dependencies {missing} missing from: {fields['Depends']}"
    contents = {line.split()[-1].lstrip(".") for line in output("dpkg-deb", "--contents", deb).splitlines()}
    missing = [f for f in EXPECTED_FILES if f not in contents]
    assert not missing, f"not in the package: {missing}"
    return sorted(f for f in contents if not f.endswith("/"))


def png_size(path):
    with open(path, "rb") as file:
        header = file.read(24)
    assert header[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG"
    return int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")


def check_installation(compiler, readme):
    missing = [f for f in EXPECTED_FILES if not os.path.isfile(f)]
    assert not missing, f"not installed: {missing}"
    for size in ICON_SIZES:
        assert png_size("/usr/share/icons/hicolor/%dx%d/apps/ondalis.png" % (size, size)) == (size, size)
    subprocess.run(["appstreamcli", "validate", "--no-net", METAINFO], check=True)
    subprocess.run(["desktop-file-validate", DESKTOP_ENTRY], check=True)

    # A clean environment: nothing points the program or the examples at a build tree.
    environment = {"PATH": "/usr/bin:/bin", "QT_QPA_PLATFORM": "offscreen"}
    linked = output("ldd", "/usr/bin/Ondalis", env=environment)
    line = next(l for l in linked.splitlines() if "libvaskel_wav.so" in l)
    assert os.path.realpath(line.split("=>")[1].split("(")[0].strip()) == "/usr/lib/libvaskel_wav.so", line

    with tempfile.TemporaryDirectory() as home:
        process = subprocess.Popen(["Ondalis"], cwd=home, env=dict(environment, HOME=home),
                                   stderr=subprocess.PIPE, text=True)
        try:
            time.sleep(3)
            assert process.poll() is None, f"Ondalis ended with {process.returncode}: {process.stderr.read()}"
        finally:
            process.terminate()
            process.wait(timeout=10)

    # The README's examples, built and run exactly as it tells users to with the package installed.
    run_examples(readme, compiler, None, None, environment)


def main():
    deb, version, compiler, readme = sys.argv[1:5]
    if os.geteuid() != 0:
        print("skipped: installing the package needs root")
        return SKIP
    assert os.path.isfile(deb), f"{deb} not found: run `cpack --preset linux` first"
    files = check_package_file(deb, version)

    # Removal must also happen when CTest stops the test on its time limit.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("stopped"))
    if installed():
        purge()  # left behind by an interrupted run
    try:
        subprocess.run(["apt-get", "install", "-y", "-q", "./" + os.path.basename(deb)], cwd=os.path.dirname(deb),
                       env=APT_ENVIRONMENT, check=True, stdout=subprocess.DEVNULL)
        assert installed()
        check_installation(compiler, readme)
    finally:
        purge()

    assert not installed(), "still installed after apt-get remove --purge"
    left = [f for f in files if os.path.lexists(f)]
    assert not left, f"left behind after removal: {left}"
    print("package installed, ran and removed cleanly")
    return 0


if __name__ == "__main__":
    sys.exit(main())
