"""The real window under Wine on a small desktop, driven with keyboard and mouse.

Usage (inside scripts/with-desktop.sh): window_test.py BINDIR WEB_HOST [SCREENSHOT.png]
"""
import os
import subprocess
import sys
import tempfile
import time
import unittest

from ondalis_desktop import DESIGN_CLIENT, DESIGN_TEXT_HEIGHT, LAYOUT, Ondalis, require_desktop, scale, scaled_rect

WS_THICKFRAME = 0x00040000
WS_SYSMENU = 0x00080000
WS_MINIMIZEBOX = 0x00020000
WS_MAXIMIZEBOX = 0x00010000
BS_DEFPUSHBUTTON = 0x1
OVERFLOW_TEXT = "浮動小数点数のオーバーフロー."

BINDIR = None
WEB_HOST = None
SCREENSHOT = None


def is_default_look(state, name):
    return state.style(name) & 0xF == BS_DEFPUSHBUTTON


class StartUp(unittest.TestCase):
    def test_layout_focus_and_selection_at_start(self):
        with Ondalis(BINDIR) as app:
            state = app.state()
            text_height = app.text_height()
            self.assertEqual(state.form["caption"], "Ondalis")
            self.assertEqual(state.window_rect[:2], (372, 173))
            self.assertEqual(state.client_size, tuple(scale(v, text_height, DESIGN_TEXT_HEIGHT) for v in DESIGN_CLIENT))
            for name, cls, design in LAYOUT:
                expected = scaled_rect(design, text_height, DESIGN_TEXT_HEIGHT)
                # Labels size themselves to their captions; only their place is designed.
                compared = slice(0, 2) if cls == "Static" else slice(0, 4)
                self.assertEqual(state.rect(name)[compared], expected[compared], name)
            self.assertEqual([state.text(n) for n in ("Label3", "Label1", "Label4", "Label2", "Label5", "Label6")],
                             ["周波数", "[Hz]", "減衰時間", "[sec]", "音量", "[%]"])
            self.assertEqual([state.text(n) for n in ("Edit1", "Edit2", "Edit3", "Button1", "Button2")],
                             ["440", "3", "100", "鳴らす", "Web"])
            self.assertEqual(state.focused, "Edit1")
            self.assertEqual(state.selection("Edit1"), (0, 3))
            self.assertFalse(is_default_look(state, "Button1") or is_default_look(state, "Button2"))
            if SCREENSHOT:
                left, top, width, height = state.window_rect
                subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (width, height, left, top),
                                "+repage", SCREENSHOT], check=True)


class Keyboard(unittest.TestCase):
    def test_tab_order_selects_edit_text_and_marks_the_focused_button(self):
        with Ondalis(BINDIR) as app:
            visited = []
            for _ in range(5):
                app.key("Tab")
                state = app.state()
                visited.append(state.focused)
                if state.focused.startswith("Edit"):
                    self.assertEqual(state.selection(state.focused), (0, len(state.text(state.focused))))
                for button in ("Button1", "Button2"):
                    self.assertEqual(is_default_look(state, button), state.focused == button, button)
            self.assertEqual(visited, ["Button1", "Edit2", "Edit3", "Button2", "Edit1"])
            app.key("shift+Tab")
            self.assertEqual(app.state().focused, "Button2")

    def test_enter_presses_only_the_focused_button_and_esc_nothing(self):
        with Ondalis(BINDIR) as app:
            app.type("1e309")  # replaces the selected 440
            app.key("Return", "Escape")
            state = app.settle()
            self.assertEqual(state.message_boxes, [])
            self.assertEqual((state.focused, state.text("Edit1")), ("Edit1", "1e309"))

            app.key("Tab", "Escape")
            state = app.settle()
            self.assertEqual((state.message_boxes, state.focused), ([], "Button1"))

            app.key("Return")
            state = app.wait_for(lambda s: s.message_boxes, what="the error box")
            box = state.message_boxes[0]
            self.assertEqual((len(state.message_boxes), box["caption"], box["text"], box["buttons"]),
                             (1, "Ondalis", OVERFLOW_TEXT, "OK"))
            # The error icon is the red one.
            self.assertGreater(app.red_share(tuple(int(v) for v in box["icon"].split(","))), 0.2)
            app.key("Return")
            state = app.wait_for(lambda s: not s.message_boxes, what="the error box to close")
            # The focus is back where it was, and the box left the number in place.
            self.assertEqual((state.focused, state.text("Edit1")), ("Button1", "1e309"))
            self.assertTrue(is_default_look(state, "Button1"))

            # The next press works: a readable number plays without a message.
            app.key("shift+Tab")
            app.type("440")
            app.key("Tab", "Return")
            self.assertEqual(app.settle().message_boxes, [])

    def test_overflow_in_any_box_on_a_mouse_click(self):
        with Ondalis(BINDIR) as app:
            app.key("Tab", "Tab", "Tab")
            app.type("-2e308")  # the volume box
            left, top, width, height = app.state().screen_rect("Button1")
            app.click(left + width // 2, top + height // 2)
            state = app.wait_for(lambda s: s.message_boxes, what="the error box")
            self.assertEqual(state.message_boxes[0]["text"], OVERFLOW_TEXT)
            app.key("Return")
            self.assertEqual(app.wait_for(lambda s: not s.message_boxes).focused, "Button1")


class WebButton(unittest.TestCase):
    def test_enter_on_the_web_button_opens_the_page_in_the_browser(self):
        with tempfile.TemporaryDirectory() as folder:
            # Wine hands web addresses to the desktop's opener; this one notes what it was given.
            opened = os.path.join(folder, "opened")
            opener = os.path.join(folder, "xdg-open")
            with open(opener, "w") as script:
                script.write('#!/bin/sh\nprintf "%%s\\n" "$*" >> "%s"\n' % opened)
            os.chmod(opener, 0o755)
            with Ondalis(BINDIR, path_first=folder) as app:
                app.key("Tab", "Tab", "Tab", "Tab")
                self.assertEqual(app.state().focused, "Button2")
                app.key("Return")
                deadline = time.monotonic() + 30
                while not os.path.exists(opened) and time.monotonic() < deadline:
                    time.sleep(0.2)
                time.sleep(0.5)
                self.assertEqual(app.state().message_boxes, [])
            with open(opened) as record:
                self.assertEqual(record.read().splitlines(), ["http://%s/FromOndalis.html" % WEB_HOST])


class Mouse(unittest.TestCase):
    def test_clicking_into_an_edit_box_does_not_select_its_text(self):
        with Ondalis(BINDIR) as app:
            left, top, width, height = app.state().screen_rect("Edit3")
            app.click(left + width - 4, top + height // 2)
            state = app.state()
            self.assertEqual(state.focused, "Edit3")
            start, end = state.selection("Edit3")
            self.assertEqual(start, end)

    def test_window_cannot_be_resized_by_dragging_but_maximises(self):
        with Ondalis(BINDIR) as app:
            state = app.state()
            self.assertEqual(state.form_style & (WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX),
                             WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
            left, top, width, height = state.window_rect
            # The same drag on the title bar moves the window: the drags reach it.
            app.drag((left + width // 3, top + 8), (left + width // 3 + 40, top + 8 + 30))
            moved = app.state().window_rect
            self.assertEqual(moved, (left + 40, top + 30, width, height))
            left, top = moved[:2]
            for corner in ((left + width - 1, top + height - 1), (left + width - 1, top + height // 2),
                           (left + width // 2, top + height - 1)):
                app.drag(corner, (corner[0] + 90, corner[1] + 70))
                self.assertEqual(app.state().window_rect[2:], (width, height))

            places = {name: state.rect(name) for name, _, _ in LAYOUT}
            app.probe("maximize")
            maximised = app.wait_for(lambda s: s.window_rect[2] > width, what="the maximised window")
            self.assertGreater(maximised.client_size[1], height)
            self.assertEqual({name: maximised.rect(name) for name, _, _ in LAYOUT}, places)


if __name__ == "__main__":
    require_desktop()
    BINDIR = os.path.abspath(sys.argv[1])
    WEB_HOST = sys.argv[2]
    SCREENSHOT = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else None
    unittest.main(argv=[sys.argv[0], "-v"])
