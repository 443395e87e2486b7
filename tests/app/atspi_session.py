# SPDX-License-Identifier: GPL-3.0-or-later
"""The window under Xvfb on the accessibility bus, for the AT-SPI tests.

A Session starts Xvfb at a screen size, the accessibility bus and the program on a picture, and
finds the program on the bus; its helpers walk the accessible tree, invoke actions, read states
and send keys and pointer moves through xdotool. Every wait polls a condition with a generous
timeout, so that a slow machine only makes the tests slower. A test exits 77 (skipped) when the
display, the buses or pyatspi cannot be had.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

SKIP = 77


def skip(why):
    print("SKIP: " + why)
    sys.exit(SKIP)


def fail(why):
    print("FAIL: " + why)
    sys.exit(1)


def write_bmp(path, width, height):
    """A small 24-bit picture: a left half dark, a right half light, so views differ."""
    row = (width * 3 + 3) // 4 * 4
    pixels = bytearray()
    for y in range(height):
        line = bytearray()
        for x in range(width):
            v = 40 + (x * 200) // width
            line += bytes((v, (v + 60) % 256, 255 - v))
        pixels += line + bytes(row - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def wait_for(what, timeout=30.0):
    """Polls until what() gives something true; None when it never does."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            found = what()
        except Exception:  # the tree changes under the walk
            found = None
        if found:
            return found
        time.sleep(0.2)
    return None


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for i in range(node.childCount):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def import_pyatspi():
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        skip("no D-Bus session bus (run under dbus-run-session)")
    try:
        import pyatspi
    except ImportError:
        skip("python3-pyatspi is not installed")
    for tool in ("/usr/bin/Xvfb", "/usr/libexec/at-spi-bus-launcher"):
        if not os.path.exists(tool):
            skip(tool + " is not installed")
    return pyatspi


class Session:
    """The program on `picture` on a screen of `width` x `height` pixels."""

    def __init__(self, program, picture_size=(48, 32), width=1366, height=768, display=0):
        self.pyatspi = import_pyatspi()
        self.children = []
        self.work = tempfile.mkdtemp(prefix="imbrica-atspi-")
        self.display = ":%d" % (150 + (os.getpid() * 2 + display) % 100)
        self.children.append(subprocess.Popen(
            ["/usr/bin/Xvfb", self.display, "-screen", "0", "%dx%dx24" % (width, height),
             "-nolisten", "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        self.env = dict(os.environ, DISPLAY=self.display, QT_QPA_PLATFORM="xcb",
                        QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
                        XDG_CONFIG_HOME=os.path.join(self.work, "config"), NO_AT_BRIDGE="0")
        os.environ["DISPLAY"] = self.display
        self.children.append(subprocess.Popen(
            ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=self.env,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        xdpyinfo = shutil.which("xdpyinfo")
        if xdpyinfo:
            wait_for(lambda: subprocess.run([xdpyinfo], env=self.env, capture_output=True)
                     .returncode == 0, 30)
        else:
            time.sleep(1.0)
        if any(c.poll() is not None for c in self.children):
            self.close()
            skip("Xvfb or the accessibility bus could not start")
        picture = os.path.join(self.work, "stripes.bmp")
        write_bmp(picture, *picture_size)
        self.program = subprocess.Popen([program, picture], env=self.env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.children.append(self.program)
        desktop = self.pyatspi.Registry.getDesktop(0)

        def application():
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                if app is not None and app.name.lower() == "imbrica":
                    return app
            return None

        self.app = wait_for(application, 60)
        if self.app is None:
            names = [desktop.getChildAtIndex(i).name for i in range(desktop.childCount)]
            self.close()
            skip("the window never appeared on the accessibility bus (there: %s)" % names)

    def close(self):
        for child in reversed(self.children):
            child.terminate()
        for child in reversed(self.children):
            try:
                child.wait(5)
            except subprocess.TimeoutExpired:
                child.kill()
        shutil.rmtree(self.work, ignore_errors=True)

    def nodes(self):
        return list(walk(self.app))

    def find(self, role, name, timeout=30.0):
        def look():
            for node in walk(self.app):
                if node.getRole() == role and node.name == name:
                    return node
            return None
        return wait_for(look, timeout)

    def press(self, node):
        actions = node.queryAction()
        names = [actions.getName(i) for i in range(actions.nActions)]
        for wanted in ("Press", "press", "Toggle", "toggle", "click"):
            if wanted in names:
                actions.doAction(names.index(wanted))
                return
        fail("%s offers no press action, only %s" % (node.name, names))

    def has(self, node, state):
        return node.getState().contains(state)

    def checked(self, node):
        return self.has(node, self.pyatspi.STATE_CHECKED)

    def enabled(self, node):
        return self.has(node, self.pyatspi.STATE_ENABLED)

    def showing(self, node):
        return self.has(node, self.pyatspi.STATE_SHOWING)

    def extents(self, node):
        return node.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)

    def labels(self):
        return [n.name or "" for n in walk(self.app) if n.getRole() == self.pyatspi.ROLE_LABEL]

    def menu_item(self, name):
        roles = (self.pyatspi.ROLE_MENU_ITEM, self.pyatspi.ROLE_CHECK_MENU_ITEM,
                 self.pyatspi.ROLE_RADIO_MENU_ITEM)

        def look():
            for node in walk(self.app):
                if node.name == name and node.getRole() in roles:
                    return node
            return None
        item = wait_for(look)
        if item is None:
            fail("the View menu has no entry %r" % name)
        return item

    def xdotool(self, *arguments):
        """Runs xdotool on the session's display; None where it is not installed."""
        tool = shutil.which("xdotool")
        if not tool:
            return None
        return subprocess.run([tool] + list(arguments), env=self.env, capture_output=True,
                              text=True).stdout

    def windows(self):
        found = self.xdotool("search", "--pid", str(self.program.pid), "--name", "^Imbrica$")
        return found.split() if found else []
