#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The keyboard's way through the control panel and the status fields, through AT-SPI.

Run inside a D-Bus session (dbus-run-session). With the window on a small picture and its table
made, Tab is pressed round the whole panel (in an attribute view and in the new-vexel view): each
enabled control, every choice included, must be reached once (the window's layout tests hold
the order to the template's), Shift+Tab must go the same round backwards, and the arrow keys
then move the choice inside a group. Then, at
1366 x 768 and at 1920 x 1080, every view is chosen in turn (RGB, an attribute, Vexel, Upper,
Lower, Border, All shifts, New vexel) with the pointer over the picture: the message, the
readout, the zoom and the measures must read in full, and lie apart on the screen. Keys and the
pointer go through xdotool. Exits 77 (skipped) when the display, the buses, pyatspi or xdotool
cannot be had.
"""
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_session import Session, fail, skip, wait_for  # noqa: E402

ELLIPSIS = "\u2026"


def choose_table(s):
    rgb = s.find(s.pyatspi.ROLE_RADIO_BUTTON, "RGB image")
    if rgb is None or not wait_for(lambda: s.checked(rgb)):
        fail('"RGB image" is not there or not checked after the load')
    create = s.find(s.pyatspi.ROLE_PUSH_BUTTON, "Create table")
    if create is None or not wait_for(lambda: s.enabled(create)):
        fail('"Create table" is not there or not enabled after the load')
    s.press(create)
    intensity = wait_for(lambda: next(
        (n for n in s.nodes() if n.getRole() == s.pyatspi.ROLE_RADIO_BUTTON and s.enabled(n)
         and "ntensity" in n.name), None))
    if intensity is None:
        fail("no enabled intensity choice after Create table")
    return rgb, intensity


def choose(s, node):
    s.press(node)
    if not wait_for(lambda: s.checked(node)):
        fail("%r was pressed but is not checked" % node.name)


class Panel:
    """The panel's controls as the keyboard meets them."""

    def __init__(self, s):
        p = s.pyatspi
        self.s = s
        roles = (p.ROLE_PUSH_BUTTON, p.ROLE_CHECK_BOX, p.ROLE_RADIO_BUTTON, p.ROLE_SLIDER,
                 p.ROLE_TEXT, p.ROLE_SPIN_BUTTON, p.ROLE_TOGGLE_BUTTON)
        nodes = s.nodes()
        self.controls = [n for n in nodes if n.getRole() in roles and s.enabled(n)
                         and s.showing(n) and s.has(n, p.STATE_FOCUSABLE)]
        # Other places Tab may stop at (the image area): tracked, not counted.
        self.others = [n for n in nodes if n.getRole() == p.ROLE_FILLER
                       and s.has(n, p.STATE_FOCUSABLE)]

    def focused(self):
        focused = self.s.pyatspi.STATE_FOCUSED
        for i, node in enumerate(self.controls + self.others):
            if self.s.has(node, focused):
                return i
        return None

    def key(self, name, before):
        """Presses a key and waits for the focus to move from `before`."""
        self.s.xdotool("key", name)
        moved = wait_for(lambda: (self.focused(),) if self.focused() != before else None, 10)
        return moved[0] if moved else before

    def label(self, i):
        node = (self.controls + self.others)[i]
        return "%s %r" % (node.getRoleName(), node.name)

    def walk_tab(self):
        """The panel's controls in the order Tab reaches them, once round."""
        start = self.key("Tab", None)
        if start is None:
            fail("Tab reaches no control of the window")
        order = [start]
        while len(order) < 3 * (len(self.controls) + len(self.others)):
            i = self.key("Tab", order[-1])
            if i == order[0]:
                break
            order.append(i)
        else:
            fail("Tab does not come round: %s" % [self.label(i) for i in order])
        return [i for i in order if i is not None and i < len(self.controls)]


def check_tab_order(s, where):
    panel = Panel(s)
    if len(panel.controls) < 15:
        fail("%s: only %d enabled controls announced" % (where, len(panel.controls)))
    order = panel.walk_tab()
    names = [panel.label(i) for i in order]
    twice = sorted(set(n for i, n in zip(order, names) if order.count(i) > 1))
    if twice:
        fail("%s: Tab reaches %s more than once in a round: %s" % (where, twice, names))
    # Every choice is a stop of its own (the arrows also move within its group).
    for i, node in enumerate(panel.controls):
        if i not in order:
            fail("%s: Tab never reaches %s: %s" % (where, panel.label(i), names))
    # Shift+Tab goes the same round backwards.
    back = [panel.focused()]
    for _ in range(len(order) * 3):
        i = panel.key("shift+Tab", back[-1])
        if i == back[0]:
            break
        back.append(i)
    back = [i for i in back if i is not None and i < len(panel.controls)]
    if back and back[0] in order:
        turn = order.index(back[0])
        forward = order[turn::-1] + order[:turn:-1]
        if back != forward:
            fail("%s: Shift+Tab does not go Tab's round backwards: %s" % (
                where, [panel.label(i) for i in back]))
    else:
        fail("%s: Shift+Tab leaves the panel's round" % where)
    return panel, order


def check_arrows(s, panel, order, name):
    """Tab to the group holding `name`'s checked choice; an arrow key moves the choice."""
    radio = s.pyatspi.ROLE_RADIO_BUTTON
    start = next((i for i in order if panel.controls[i].getRole() == radio
                  and panel.controls[i].name == name), None)
    if start is None:
        fail("Tab does not reach the %r choice" % name)
    at = panel.focused()
    for _ in range(len(order) + 2):
        if at == start:
            break
        at = panel.key("Tab", at)
    if at != start:
        fail("Tab does not come back to %r" % name)
    nodes = panel.controls
    for key in ("Right", "Left"):
        moved = panel.key(key, at)
        if moved == at or moved is None or moved >= len(nodes) or nodes[moved].getRole() != radio:
            fail("%s from %r does not move to another choice" % (key, nodes[at].name))
        if not wait_for(lambda: s.checked(nodes[moved]) and not s.checked(nodes[at]), 10):
            fail("%s moved to %r without choosing it" % (key, nodes[moved].name))
        at = moved
    if nodes[at].name != name:
        fail("Right then Left from %r ends at %r" % (name, nodes[at].name))


def keyboard(program):
    s = Session(program, display=0)
    try:
        if s.xdotool("version") is None:
            skip("xdotool is not installed")
        rgb, intensity = choose_table(s)
        choose(s, intensity)
        windows = s.windows()
        if not windows:
            fail("xdotool finds no window of the program")
        s.xdotool("windowfocus", "--sync", windows[0])
        panel, order = check_tab_order(s, "an attribute view")
        check_arrows(s, panel, order, "Average")
        new_vexel = s.find(s.pyatspi.ROLE_RADIO_BUTTON, "New vexel")
        choose(s, new_vexel)
        check_tab_order(s, "the new-vexel view")
    finally:
        s.close()


MEASURES = re.compile(r"pixels \d+ · dark \d+ · lower \d+ · upper \d+ · boundary \d+ · "
                      r"accuracy \d+\.\d+ · roughness \d+\.\d+$")
INSIDE = re.compile(r"inside \d+ \(\d+\.\d+%\) · outside \d+ \(\d+\.\d+%\)")
READOUT = re.compile(r"x \d+  y \d+   R \d+ G \d+ B \d+   HSI \d+ \d+ \d+   HSL \d+ \d+ \d+"
                     r"   HSV \d+ \d+ \d+")
ZOOM = re.compile(r"\d+(\.\d+)?%$")


def status_fields(program, width, height, display):
    where = "%d x %d" % (width, height)
    s = Session(program, width=width, height=height, display=display)
    try:
        p = s.pyatspi
        rgb, intensity = choose_table(s)
        area = s.find(p.ROLE_FILLER, "Image area")
        radios = lambda name: [n for n in s.nodes() if n.getRole() == p.ROLE_RADIO_BUTTON
                               and n.name == name]
        border = radios("Border")[0]
        all_shifts = s.find(p.ROLE_CHECK_BOX, "All shifts")
        # The approximations are of the vexel mosaic of an attribute.
        views = [("RGB image", rgb, None), ("an attribute", intensity, None),
                 ("Vexel", lambda: radios("Vexel")[0], None),
                 ("Upper", lambda: radios("Upper approximation")[0], MEASURES),
                 ("Lower", lambda: radios("Lower approximation")[0], MEASURES),
                 ("Border", border, MEASURES), ("All shifts", all_shifts, MEASURES),
                 ("New vexel", lambda: radios("New vexel")[0], INSIDE)]
        for step, (view, node, measures) in enumerate(views):
            node = node() if callable(node) else node
            if not wait_for(lambda: s.enabled(node)):
                fail("%s: %r is not enabled" % (where, view))
            choose(s, node)
            # The pointer over the picture's top-left corner, a pixel further each time, so that
            # it moves.
            box = s.extents(area)
            s.xdotool("mousemove", str(box.x + 8 + step), str(box.y + 8))

            def fields():
                labels = [t for t in s.labels() if t]
                readout = next((t for t in labels if t.startswith("x ")), None)
                zoom = next((t for t in labels if ZOOM.match(t)), None)
                measured = next((t for t in labels if measures and measures.search(t)), None)
                if not readout or not zoom or (measures and not measured):
                    return None
                return labels, readout, zoom, measured
            found = wait_for(fields)
            if not found:
                fail("%s, %s: the status fields do not read the readout, the zoom and the "
                     "measures; labels: %s" % (where, view, s.labels()))
            labels, readout, zoom, measured = found
            cut = [t for t in labels if ELLIPSIS in t]
            if cut:
                fail("%s, %s: status fields read cut: %s" % (where, view, cut))
            if not READOUT.match(readout):
                fail("%s, %s: the readout does not read in full: %r" % (where, view, readout))
            if measures is MEASURES and not MEASURES.search(measured):
                fail("%s, %s: the measures do not read in full: %r" % (where, view, measured))
            # On the screen the fields lie apart.
            shown = [n for n in s.nodes() if n.getRole() == p.ROLE_LABEL and n.name in
                     (readout, zoom, measured) and s.showing(n)]
            boxes = [s.extents(n) for n in shown]
            for a in range(len(boxes)):
                for b in range(a + 1, len(boxes)):
                    u, v = boxes[a], boxes[b]
                    if (u.x < v.x + v.width and v.x < u.x + u.width and u.y < v.y + v.height
                            and v.y < u.y + u.height and u.width > 0 and v.width > 0):
                        fail("%s, %s: %r overlaps %r" % (where, view, shown[a].name,
                                                         shown[b].name))
            if view == "All shifts":
                s.press(all_shifts)
                if not wait_for(lambda: not s.checked(all_shifts)):
                    fail("%s: All shifts does not uncheck" % where)
    finally:
        s.close()


def main():
    if len(sys.argv) < 2:
        fail("usage: atspi_keyboard.py IMBRICA [keyboard | WIDTHxHEIGHT]")
    if not shutil.which("xdotool"):
        skip("xdotool is not installed")
    if len(sys.argv) == 3:
        if sys.argv[2] == "keyboard":
            keyboard(sys.argv[1])
        else:
            width, height = (int(v) for v in sys.argv[2].split("x"))
            status_fields(sys.argv[1], width, height, 1)
        return 0
    # Each part in a process of its own: the accessibility bus of one window's display is
    # not that of the next.
    for part in ("keyboard", "1366x768", "1920x1080"):
        code = subprocess.run([sys.executable, os.path.abspath(__file__), sys.argv[1],
                               part]).returncode
        if code != 0:
            return code
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
