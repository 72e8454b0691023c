"""Drives the real Ondalis.exe under Wine on the test desktop (scripts/with-desktop.sh): starts
and closes it, presses keys and the mouse through the X server as a person would, and reads what
the window shows through ondalis_probe.exe."""
import os
import subprocess
import sys
import time

SKIP = 77  # ctest's SKIP_RETURN_CODE for these tests

# Control names in the order the window creates them, with their design place and size.
LAYOUT = [
    ("Label3", "Static", (15, 10, 36, 12)),
    ("Edit1", "Edit", (55, 5, 51, 21)),
    ("Label1", "Static", (110, 10, 21, 12)),
    ("Label4", "Static", (5, 35, 48, 12)),
    ("Edit2", "Edit", (55, 30, 51, 21)),
    ("Label2", "Static", (110, 35, 26, 12)),
    ("Label5", "Static", (25, 60, 24, 12)),
    ("Edit3", "Edit", (55, 55, 51, 21)),
    ("Label6", "Static", (110, 60, 14, 12)),
    ("Button1", "Button", (145, 5, 86, 46)),
    ("Button2", "Button", (145, 55, 86, 21)),
]
DESIGN_CLIENT = (233, 79)
DESIGN_TEXT_HEIGHT = 12


def require_desktop(*variables):
    missing = [v for v in ("DISPLAY",) + variables if not os.environ.get(v)]
    if missing:
        print("skipped: run inside scripts/with-desktop.sh (missing %s)" % ", ".join(missing))
        sys.exit(SKIP)


def wine_environment():
    env = dict(os.environ)
    env.setdefault("WINEDEBUG", "-all")
    env.setdefault("WINEDLLOVERRIDES", "mscoree,mshtml=")
    return env


def scale(value, numerator, denominator):
    """Half away from zero, as the window scales its layout."""
    return (2 * value * numerator + denominator) // (2 * denominator)


def scaled_rect(rect, numerator, denominator):
    left, top, width, height = rect
    l, t = scale(left, numerator, denominator), scale(top, numerator, denominator)
    r, b = scale(left + width, numerator, denominator), scale(top + height, numerator, denominator)
    return (l, t, r - l, b - t)


def _record(line):
    kind, *fields = line.split("\t")
    record = {"kind": kind}
    for field in fields:
        key, _, value = field.partition("=")
        record[key] = value
    return record


def _split_ppm(data):
    """Binary PPM (P6) as ((width, height), pixel bytes)."""
    fields = []
    position = 2
    while len(fields) < 3:
        while data[position:position + 1].isspace():
            position += 1
        end = position
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(int(data[position:end]))
        position = end
    return (fields[0], fields[1]), data[position + 1:]


def _rect(text):
    return tuple(int(v) for v in text.split(","))


class State:
    """One look at the window: the form, its controls by name, the message boxes."""

    def __init__(self, lines):
        records = [_record(line) for line in lines if line]
        self.form = next(r for r in records if r["kind"] == "form")
        controls = [r for r in records if r["kind"] == "control"]
        assert [c["class"] for c in controls] == [cls for _, cls, _ in LAYOUT], controls
        self.controls = {name: c for (name, _, _), c in zip(LAYOUT, controls)}
        self.message_boxes = [r for r in records if r["kind"] == "messagebox"]

    @property
    def focused(self):
        return next((name for name, c in self.controls.items() if c["focused"] == "1"), None)

    def selection(self, name):
        return tuple(int(v) for v in self.controls[name]["selection"].split(","))

    def text(self, name):
        return self.controls[name]["text"]

    def rect(self, name):
        return _rect(self.controls[name]["rect"])

    def screen_rect(self, name):
        return _rect(self.controls[name]["screen"])

    def style(self, name):
        return int(self.controls[name]["style"], 16)

    @property
    def window_rect(self):
        return _rect(self.form["window"])

    @property
    def client_size(self):
        return _rect(self.form["client"])[2:]

    @property
    def form_style(self):
        return int(self.form["style"], 16)


class Ondalis:
    """One run of the program; use as a context manager."""

    def __init__(self, bindir, path_first=None):
        """`path_first`: a folder searched before all others for the programs the program starts."""
        self.bindir = bindir
        self.env = wine_environment()
        if path_first:
            self.env["PATH"] = path_first + os.pathsep + self.env["PATH"]
        self.process = None

    def __enter__(self):
        # Seen rarely on a fresh desktop right after other Wine programs: the first start shows no
        # window for minutes. The stuck start is reported and ended, and the program started again.
        for attempt in (1, 2):
            self.process = subprocess.Popen(["wine", "Ondalis.exe"], cwd=self.bindir, env=self.env,
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                self.wait_for(lambda s: s.focused == "Edit1", timeout=45, what="the window with Edit1 focused")
                return self
            except AssertionError as error:
                if attempt == 2:
                    raise
                listing = subprocess.run(["ps", "-eo", "pid,stat,etime,args"], capture_output=True, text=True).stdout
                print("warning: %s; processes:\n%s" % (error, listing), file=sys.stderr)
                self.process.kill()
                self.process.wait()
        return self

    def __exit__(self, *exc):
        if self.process.poll() is None:
            self.probe("close", check=False)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        return False

    def probe(self, command="state", check=True):
        result = subprocess.run(["wine", "ondalis_probe.exe", command], cwd=self.bindir, env=wine_environment(),
                                capture_output=True, timeout=30)
        if check and result.returncode != 0:
            raise RuntimeError("probe %s failed (%d)" % (command, result.returncode))
        return result.stdout.decode("utf-8").splitlines()

    def state(self):
        return State(self.probe("state"))

    def text_height(self):
        return int(_record(self.probe("metrics")[0])["textheight"])

    def wait_for(self, condition, timeout=10.0, what="the window"):
        deadline = time.monotonic() + timeout
        last_error = None
        while time.monotonic() < deadline:
            try:
                state = self.state()
                if condition(state):
                    return state
            except (RuntimeError, StopIteration, AssertionError, subprocess.TimeoutExpired) as error:
                last_error = error
            time.sleep(0.2)
        raise AssertionError("timed out waiting for %s (%s)" % (what, last_error))

    def red_share(self, rect):
        """The share of clearly red pixels on the screen inside `rect` (left, top, width, height)."""
        left, top, width, height = rect
        ppm = subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (width, height, left, top),
                              "+repage", "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
        header, pixels = _split_ppm(ppm)
        count = header[0] * header[1]
        red = sum(1 for i in range(0, 3 * count, 3) if pixels[i] > 160 and pixels[i + 1] < 90 and pixels[i + 2] < 90)
        return red / count

    def settle(self, seconds=0.8):
        """Gives the program time to react to input whose effect is that nothing happens."""
        time.sleep(seconds)
        return self.state()

    # Input through the X server, to whichever window has the focus.
    def key(self, *keys):
        for key in keys:
            subprocess.run(["xdotool", "key", "--delay", "80", key], check=True)
            time.sleep(0.15)

    def type(self, text):
        subprocess.run(["xdotool", "type", "--delay", "60", "--", text], check=True)
        time.sleep(0.2)

    def click(self, x, y):
        subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], check=True)
        time.sleep(0.3)

    def drag(self, start, end):
        subprocess.run(["xdotool", "mousemove", "--sync", str(start[0]), str(start[1])], check=True)
        time.sleep(0.3)
        subprocess.run(["xdotool", "mousedown", "1"], check=True)
        time.sleep(0.5)
        steps = 10
        for i in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * i // steps
            y = start[1] + (end[1] - start[1]) * i // steps
            subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y)], check=True)
            time.sleep(0.1)
        time.sleep(0.3)
        subprocess.run(["xdotool", "mouseup", "1"], check=True)
        time.sleep(0.8)
