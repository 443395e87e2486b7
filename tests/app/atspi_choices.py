#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The window as assistive technology meets it, through AT-SPI under Xvfb.

Run inside a D-Bus session (dbus-run-session); it starts Xvfb, the accessibility bus and the
window on a small picture, then walks the accessible tree: "Create table" and a view choice are
invoked by their accessible actions, the choices must be radio buttons with one of them checked,
the view must switch, and the status fields must read in full. The View menu's entries then move
the control panel to the left (folded, the "New vexel" half under the rest), hide it and show it
again, and the window is made 800 x 600 (where xdotool is there to size it): the image area
keeps room and the zoom still reads. Exits 77 (skipped) when the display, the buses or pyatspi
cannot be had.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_session import Session, fail, wait_for, walk  # noqa: E402


def main():
    if len(sys.argv) < 2:
        fail("usage: atspi_choices.py IMBRICA")
    session = Session(sys.argv[1])
    pyatspi, app = session.pyatspi, session.app
    find, press, checked, enabled = session.find, session.press, session.checked, session.enabled
    extents, showing, menu_item = session.extents, session.showing, session.menu_item
    try:
        rgb = find(pyatspi.ROLE_RADIO_BUTTON, "RGB image")
        if rgb is None:
            fail('"RGB image" is not announced as a radio button')
        if not wait_for(lambda: checked(rgb)):
            fail('"RGB image" is not checked after the load')
        create = find(pyatspi.ROLE_PUSH_BUTTON, "Create table")
        if create is None or not wait_for(lambda: enabled(create)):
            fail('"Create table" is not there or not enabled after the load')
        press(create)

        radios = [n for n in walk(app) if n.getRole() == pyatspi.ROLE_RADIO_BUTTON]
        if len(radios) < 20:
            fail("only %d radio buttons announced" % len(radios))
        if any(n.getRole() == pyatspi.ROLE_CHECK_BOX and n.name == "RGB image" for n in walk(app)):
            fail('"RGB image" is announced as a check box')

        intensity = wait_for(lambda: next(
            (n for n in radios if enabled(n) and "ntensity" in n.name), None))
        if intensity is None:
            fail("no enabled intensity choice after Create table")
        press(intensity)
        if not wait_for(lambda: checked(intensity)):
            fail("the intensity choice was pressed but is not checked")
        if not wait_for(lambda: not checked(rgb)):
            fail('"RGB image" stays checked beside the intensity: the view did not switch')

        # The status fields read in full: the message of "Create table" and the zoom.
        def message():
            labels = [n.name or "" for n in walk(app) if n.getRole() == pyatspi.ROLE_LABEL]
            if "100%" not in labels:
                return None
            return next((t for t in labels if t.startswith("Created the nine")), None)
        text = wait_for(message, 5)
        if not text:
            labels = [n.name for n in walk(app) if n.getRole() == pyatspi.ROLE_LABEL]
            fail("the status fields do not read the message and the zoom; labels: %s" % labels)
        if "\u2026" in text:
            fail("the status message does not read in full: %r" % text)

        # The control panel's dock, moved and hidden through the View menu's entries.
        save = find(pyatspi.ROLE_PUSH_BUTTON, "Save Table")
        area = find(pyatspi.ROLE_FILLER, "Image area")
        if save is None or area is None:
            fail('"Save Table" or the image area is not in the tree: %s' % sorted(
                set((n.getRoleName(), n.name) for n in walk(app) if n.name)))
        vexel = find(pyatspi.ROLE_RADIO_BUTTON, "Vexel")
        if vexel is None:
            fail('"Vexel" is not announced as a radio button')
        if extents(save).y > extents(vexel).y:
            fail('"Save Table" lies under "Vexel" with the panel at the top')
        press(menu_item("At the Left"))

        def folded():
            return extents(save).y > extents(vexel).y and \
                extents(area).x > extents(save).x + extents(save).width
        if not wait_for(folded, 5):
            fail('at the left the panel is not folded beside the picture ("Save Table" at %s)'
                 % (extents(save),))
        press(rgb)
        if not wait_for(lambda: checked(rgb)):
            fail('"RGB image" cannot be chosen with the panel at the left')
        show = menu_item("Show Controls")
        press(show)
        if not wait_for(lambda: not showing(create), 5):
            fail('"Show Controls" does not hide the panel')
        wide = extents(area)
        press(show)
        if not wait_for(lambda: showing(create), 5):
            fail('"Show Controls" does not show the panel again')
        if extents(area).width >= wide.width:
            fail("the image area does not give the panel its room back")

        # The window made 800 x 600: the image area keeps some of the picture, and the zoom
        # still reads.
        searched = session.xdotool("search", "--pid", str(session.program.pid), "--name",
                                   "Imbrica")
        if searched is not None:
            found = searched.split()
            if not found:
                fail("xdotool finds no window of the program")
            for window in found:
                session.xdotool("windowsize", window, "800", "600")
            frame = app.getChildAtIndex(0)
            if not wait_for(lambda: (extents(frame).width, extents(frame).height) == (800, 600),
                            5):
                fail("the window cannot be made 800 x 600: it stays %s" % (extents(frame),))
            box = extents(area)
            if box.width <= 0 or box.height <= 0:
                fail("at 800 x 600 the image area is empty: %s" % (box,))
            def zoom():
                return any((n.name or "").endswith("%") for n in walk(app)
                           if n.getRole() == pyatspi.ROLE_LABEL)
            if not wait_for(zoom, 5):
                fail("at 800 x 600 the status fields no longer read the zoom")
        else:
            print("note: xdotool is not installed; the window was not made 800 x 600")
        print("PASS")
        return 0
    finally:
        session.close()


if __name__ == "__main__":
    sys.exit(main())
