#!/usr/bin/env python3
"""Reads the buy panel's figures the way a screen reader does: through the AT-SPI bus.

Starts Xvfb and a D-Bus session of its own, runs the given program (the buy page with a
security looked up) with Qt's accessibility bridge on, and looks for the figures in the
accessibility tree with pyatspi. Each figure must be read with its amount ("可用余额
100000.00"), not only its title.

Exit codes: 0 passed, 1 failed, 77 skipped (no Xvfb, no D-Bus session, no pyatspi).
"""
import os
import shutil
import subprocess
import sys
import time

SKIP = 77
EXPECTED = {"可用余额": "可用余额 100000.00", "可买数量": "可买数量 9523"}


def skip(reason):
    print("SKIP: " + reason)
    sys.exit(SKIP)


def outer(program):
    for tool in ("Xvfb", "dbus-run-session"):
        if shutil.which(tool) is None:
            skip(tool + " is not installed")
    try:
        import pyatspi  # noqa: F401
    except ImportError:
        skip("python3-pyatspi is not installed")
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x800x24",
                             "-nolisten", "tcp"], pass_fds=(write_end,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    try:
        with os.fdopen(read_end) as pipe:
            display = pipe.readline().strip()
        if not display:
            skip("Xvfb did not start")
        env = dict(os.environ)
        env["DISPLAY"] = ":" + display
        env["QT_QPA_PLATFORM"] = "xcb"
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        env["NO_AT_BRIDGE"] = "0"
        env.pop("WAYLAND_DISPLAY", None)
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        env.pop("AT_SPI_BUS_ADDRESS", None)
        result = subprocess.run(["dbus-run-session", "--", sys.executable, __file__, "--inner", program],
                                env=env, timeout=110)
        return result.returncode
    finally:
        xvfb.terminate()
        xvfb.wait()


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    try:
        count = node.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def inner(program):
    try:
        import pyatspi
    except ImportError:
        skip("python3-pyatspi is not installed")
    app = subprocess.Popen([program], stdout=subprocess.PIPE, text=True)
    try:
        if app.stdout.readline().strip() != "ready":
            print("FAIL: the program did not get ready")
            return 1
        found = {}
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                application = desktop.getChildAtIndex(i)
                if application is None or application.name != "atspi_figures_app":
                    continue
                for node in walk(application):
                    name = node.name or ""
                    for title in EXPECTED:
                        # the figure's own label; its titled frame is named by the title alone
                        if name.startswith(title) and found.get(title) != EXPECTED[title]:
                            if os.environ.get("ATSPI_FIGURES_DEBUG"):
                                print("node %r role %s" % (name, node.getRoleName()))
                            found[title] = name
            if len(found) == len(EXPECTED) and all(found[t] == EXPECTED[t] for t in EXPECTED):
                break
            time.sleep(0.5)
        if not found:
            print("FAIL: no figure of the program was found on the accessibility bus")
            return 1
        failed = False
        for title, expected in EXPECTED.items():
            heard = found.get(title)
            print("%s: heard %r" % (title, heard))
            if heard != expected:
                print("FAIL: %s should be read as %r" % (title, expected))
                failed = True
        return 1 if failed else 0
    finally:
        app.terminate()
        try:
            app.wait(timeout=10)
        except subprocess.TimeoutExpired:
            app.kill()


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--inner":
        sys.exit(inner(sys.argv[2]))
    if len(sys.argv) != 2:
        print("usage: atspi_figures.py PROGRAM")
        sys.exit(2)
    sys.exit(outer(sys.argv[1]))
