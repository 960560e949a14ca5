#!/usr/bin/env python3
"""Reads the buy panel's figures the way a screen reader does: through the AT-SPI bus.

Starts Xvfb and a D-Bus session of its own and runs the given program with Qt's accessibility
bridge on. The program logs in and trades with the keyboard alone (the password typed in the
login dialog, 短线试验 reached and pressed, a security looked up and its quote read, a limit
order, its cancel by Delete in 委托查询, a buy at market, the holding in 持股表, quote refreshes,
a fill) while this script listens to the bus as a screen reader does: what gets the focus at
each step is what a screen reader says, and it is checked; a refresh must move no focus, and
the fill must be told through the status line. Once the quote is up, the figures are looked
for in the accessibility tree with pyatspi: each must be read with its amount ("可用余额
100000.00"), not only its title.

Exit codes: 0 passed, 1 failed, 77 skipped (no Xvfb, no D-Bus session, no pyatspi).
"""
import os
import queue
import shutil
import subprocess
import sys
import threading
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
                                env=env, timeout=140)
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


def find_figures(pyatspi):
    found = {}
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        for node in app_nodes(pyatspi):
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
    return found


def app_nodes(pyatspi):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        application = desktop.getChildAtIndex(i)
        if application is not None and application.name == "atspi_figures_app":
            yield from walk(application)


# What a screen reader says at each step: the focused object's name (a grid's cell carries
# its row), and what the step must not do.
HEARD = [
    ("login", "密 码："),
    ("main-window", "证券代码："),
    ("account", "短线试验 已打开"),
    ("account-pressed", "证券代码："),
    ("watchlist", "添加自选："),
    ("buy-tab", "证券代码："),
    ("quote-name", "证券名称 平安银行"),
    ("quote-price", "最新价格 10.5"),
    ("quote-cash", "可用余额 100000.00"),
    ("quote-buyable", "可买数量 9523"),
    ("quantity", "买入数量："),
    ("buy-button", "买入"),
    ("orders", "证券代码 000001, 证券名称 平安银行, 买卖 买入, 委托方式 限价委托, 委托价格 10.4"),
    ("orders", "状态 已报"),
    ("orders-down", "状态 已报"),
    ("holdings", "证券代码 000001, 证券名称 平安银行, "),
    ("holdings", "证券数量 100, "),
    ("orders-again", "状态 已撤"),
    ("code-field", "证券代码："),
]


# Steps that must say nothing else: the keyboard goes straight where the key sends it.
ONLY = ("login", "account-pressed", "watchlist", "buy-tab", "quote-name", "quote-price", "code-field")


# Steps that enter a grid: what is said last is the row the keyboard landed on.
ENDS_ON_ROW = ("main-window", "account", "orders", "holdings", "orders-again")


class Listener:
    """The bus's focus and name-change events of the program, by the step they came in."""

    def __init__(self, pyatspi):
        self.step = "start"
        self.focused = []   # (step, name, role)
        self.windows = []   # (step, role, name) of the window of each focus of the login
        self.renamed = []   # (step, name, role)
        self.shown = []     # (step, name, role) of notifications that appeared
        pyatspi.Registry.registerEventListener(self.on_focus, "object:state-changed:focused")
        pyatspi.Registry.registerEventListener(self.on_rename, "object:property-change:accessible-name")
        pyatspi.Registry.registerEventListener(self.on_show, "object:state-changed:showing")

    @staticmethod
    def describe(event):
        try:
            if event.host_application.name != "atspi_figures_app":
                return None
            return event.source.name or "", event.source.getRoleName()
        except Exception:
            return None

    def on_focus(self, event):
        if event.detail1 != 1:
            return
        seen = self.describe(event)
        if seen:
            self.focused.append((self.step,) + seen)
            if self.step == "login":
                self.windows.append((self.step,) + window_of(event.source))

    def on_rename(self, event):
        seen = self.describe(event)
        if seen:
            self.renamed.append((self.step,) + seen)

    def on_show(self, event):
        if event.detail1 != 1:
            return
        seen = self.describe(event)
        if seen and seen[1] == "notification":
            self.shown.append((self.step,) + seen)

    def heard(self, step):
        return [name for (s, name, role) in self.focused if s == step]


def window_of(node):
    """The role and name of the window a node is in, as a screen reader names it on entering."""
    try:
        for _ in range(40):
            if node is None:
                break
            role = node.getRoleName()
            if role in ("dialog", "frame", "window"):
                return role, node.name or ""
            node = node.parent
    except Exception:
        pass
    return None, None


def read_lines(stream, lines):
    for line in stream:
        lines.put(line.strip())
    lines.put(None)


def drain(context, settle=0.1):
    """Dispatches every bus event that has come, and those still on their way."""
    end = time.monotonic() + settle
    while True:
        while context.iteration(False):
            pass
        if time.monotonic() >= end:
            return
        time.sleep(0.01)


def pump(lines, listener, until, timeout, answer=None, look=None):
    """Dispatches the bus's events and the program's lines until the line `until`. At each
    "step NAME" what came before is put down to the step before, then the program is told to
    go on; at "look", `look` reads the tree first."""
    from gi.repository import GLib
    context = GLib.MainContext.default()
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        drain(context, 0)
        try:
            line = lines.get(timeout=0.02)
        except queue.Empty:
            continue
        if line is None:
            return False
        if line.startswith("step "):
            drain(context, 0.3)
            listener.step = line[5:]
            answer("ok")
        if line == "look" and look:
            drain(context, 0.3)
            look()
            answer("ok")
        if line == until:
            drain(context, 0.3)
            return True
    return False


def check_tree(facts):
    """What a screen reader finds where it looks: the window, the open account, 委托方式 by
    its label, a date box by its date."""
    failed = False
    expected = {
        "window": ("frame", "砚澜模拟炒股软件"),
        "open account": ("radio button", True),
        "委托方式": "委托方式：",
        "date box": ("text", "2026-03-31"),
    }
    for what, wanted in expected.items():
        print("%s: %r" % (what, facts.get(what)))
        if facts.get(what) != wanted:
            print("FAIL: %s should be %r" % (what, wanted))
            failed = True
    return failed


def gather_facts(pyatspi):
    facts = {}
    for node in app_nodes(pyatspi):
        try:
            role = node.getRoleName()
            name = node.name or ""
            if role == "frame" and "window" not in facts:
                facts["window"] = (role, name)
            elif name == "短线试验 已打开":
                facts["open account"] = (role, node.getState().contains(pyatspi.STATE_CHECKED))
            elif role == "combo box" and "委托方式" not in facts:
                for relation in node.getRelationSet():
                    if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
                        facts["委托方式"] = relation.getTarget(0).name
            elif name == "委托日期：" and "date box" not in facts:
                facts["date box"] = (role, node.queryText().getText(0, -1))
        except Exception as error:  # a node that went away meanwhile
            if os.environ.get("ATSPI_FIGURES_DEBUG"):
                print("node error %r" % (error,))
    return facts


def check_flow(listener, table_cell):
    failed = False
    if os.environ.get("ATSPI_FIGURES_DEBUG"):
        for entry in listener.focused:
            print("focus %r" % (entry,))
        for entry in listener.renamed:
            print("name %r" % (entry,))
    for step, expected in HEARD:
        heard = listener.heard(step)
        ok = any(expected in name for name in heard)
        if step in ONLY:
            ok = heard == [expected]
        elif step in ENDS_ON_ROW:
            ok = bool(heard) and expected in heard[-1]
        print("%s: heard %r" % (step, heard))
        if not ok:
            print("FAIL: at %s a screen reader should hear %r" % (step, expected))
            failed = True
    # 委托方式 is named by its caption, its label
    combo = [e for e in listener.focused if e[0] == "order-type"]
    if not combo or combo[-1][2] != "combo box":
        print("FAIL: Tab after the quote should reach the combo box 委托方式, heard %r" % (combo,))
        failed = True
    # the cancelled order, read again on entering the grid once more
    row = table_cell("委托查询")
    print("orders-again: the row reads %r" % (row,))
    if "状态 已撤" not in (row or "") or not listener.heard("orders-again"):
        print("FAIL: the cancelled order should read 状态 已撤 when the grid is entered again")
        failed = True
    # a figure being read that changes is told as a change of that figure, not as a focus
    changed = [name for (s, name, role) in listener.renamed if s == "price-moves"]
    print("price-moves: told %r, focus events %r" % (changed, listener.heard("price-moves")))
    if "最新价格 10.6" not in changed or listener.heard("price-moves"):
        print("FAIL: the price being read should be told as it changes, without a focus event")
        failed = True
    moved = listener.heard("refresh")
    print("refresh: focus events %r" % (moved,))
    if moved:
        print("FAIL: a refresh moved the focus")
        failed = True
    told = [name for (s, name, role) in listener.renamed if s == "fill" and role == "status bar"]
    print("fill: the status line told %r" % (told,))
    if not any("已成交" in name for name in told):
        print("FAIL: the fill should be told through the status line")
        failed = True
    # Orca speaks a name change only of the object with the keyboard: the announcement also
    # appears as a notification, which it speaks wherever the keyboard is
    shown = [name for (s, name, role) in listener.shown if s == "fill"]
    print("fill: notifications %r" % (shown,))
    if not any("已成交" in name for name in shown):
        print("FAIL: the fill should appear as a notification")
        failed = True
    # the password field is heard in the login dialog; Enter logs in without moving the focus
    print("login: in the window %r" % (listener.windows,))
    if not listener.windows or any(w[1:] != ("dialog", "登录") for w in listener.windows):
        print("FAIL: the password field should be heard in the dialog 登录")
        failed = True
    print("password: heard %r" % (listener.heard("password"),))
    if listener.heard("password"):
        print("FAIL: typing the password and Enter should move no focus before the main window")
        failed = True
    for step in ("start", "main-window"):
        count = len(listener.heard(step))
        print("%s: %d focus events" % (step, count))
        if count > 10:
            print("FAIL: %s fired a burst of focus events" % step)
            failed = True
    return failed


def phase(name, started=time.monotonic()):
    if os.environ.get("ATSPI_FIGURES_DEBUG"):
        print("%6.1f s: %s" % (time.monotonic() - started, name), flush=True)


def inner(program):
    try:
        import pyatspi
    except ImportError:
        skip("python3-pyatspi is not installed")
    listener = Listener(pyatspi)
    app = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    lines = queue.Queue()
    threading.Thread(target=read_lines, args=(app.stdout, lines), daemon=True).start()
    try:
        if not pump(lines, listener, "ready", 30, lambda text: None):
            print("FAIL: the program did not get ready")
            return 1
        phase("ready")
        figures = []

        def look():
            found = find_figures(pyatspi)
            phase("figures found")
            if not found:
                figures.append("FAIL: no figure of the program was found on the accessibility bus")
            for title, expected in EXPECTED.items():
                heard = found.get(title)
                figures.append("%s: heard %r" % (title, heard))
                if heard != expected:
                    figures.append("FAIL: %s should be read as %r" % (title, expected))

        def answer(text):
            app.stdin.write(text + "\n")
            app.stdin.flush()

        answer("go")
        if not pump(lines, listener, "done", 110, answer, look):
            print("FAIL: the program did not finish logging in and trading by keyboard")
            print("\n".join(figures))
            return 1
        phase("traded")
        print("\n".join(figures))
        failed = not figures or any(line.startswith("FAIL") for line in figures)

        def table_cell(name):
            for node in app_nodes(pyatspi):
                if node.name == name and node.getRoleName() == "table":
                    cell = node.queryTable().getAccessibleAt(0, 0)
                    return cell.name if cell else None
            return None

        failed = check_flow(listener, table_cell) or failed
        failed = check_tree(gather_facts(pyatspi)) or failed
        phase("checked")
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
