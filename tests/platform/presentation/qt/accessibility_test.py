#!/usr/bin/python3
"""The real program as a screen reader meets it: read and driven through
AT-SPI with pyatspi, on an X server (Xvfb) and a D-Bus session of its own.

The roles, names and states of the main window and the About box, each
group box holding the controls that lie in it, the lists related to their
captions (labelled by, label for) and to their group boxes, each list a
table whose cells are its lines, the differences list's headings its
column headers; the focus coming into the before list, where nothing is
selected, told on its first line, and the first Down told as that line
selected; pressing "List differences" through its action lists a library
that a child loaded after the first record, and the new line reads as a
row of cells, its fields under their headings, with no line for the
program's own binary or its Qt module (the first record, begun as the
program starts, has them); selecting that row, toggling "by count" and "by
name" through their actions change the states and the list, and the
changes are announced as events.  The client listens to the keys as a
screen reader does, and presents each focus as Orca does (it counts a
list's items, a table's rows); it prints how many key events the program
had no answer for in time (Qt's "NoReply").

With --notice-program, the system's notice instead, in a window of the
main window's template that raises it on command: a notification last
among the window's children, named by its text (escaped as shown) with its
line as a label, heard as it appears and as its text changes, the window
grown by it, and gone with it.

Run by ctest.  The outer run starts the test in a session of its own under
dbus-run-session, and afterwards ends whatever of that session is left (the
accessibility bus and its registry are started by D-Bus activation).

    accessibility_test.py --dump

prints what a screen reader reads of each Tarvelin running on this desktop
session (start it with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 when no screen
reader has switched accessibility on).
"""

import argparse
import ctypes
import os
import random
import re
import select
import shutil
import signal
import string
import subprocess
import sys
import tempfile
import threading
import time
from contextlib import ExitStack

GENEROUS = 60  # seconds for anything to happen
WHOLE_RUN = 240  # the inner run, inside ctest's own limit


def parse_arguments():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dump", action="store_true", help="print the tree of each running Tarvelin")
    parser.add_argument("--program")
    parser.add_argument("--qt-module")
    parser.add_argument("--qt-module-from-program", help="where the program looks for it, from its own folder")
    parser.add_argument("--probe-child")
    parser.add_argument("--probe-library")
    parser.add_argument("--xvfb")
    parser.add_argument("--dbus-run-session")
    parser.add_argument("--artifacts")
    parser.add_argument("--notice-program", help="check the system's notice in this program's window instead")
    parser.add_argument("--inner", action="store_true")
    args = parser.parse_args()
    needed = ["program", "qt_module", "qt_module_from_program", "probe_child", "probe_library", "xvfb", "dbus_run_session", "artifacts"]
    if args.notice_program:
        needed = ["xvfb", "dbus_run_session"]
    missing = [name for name in needed if getattr(args, name) is None]
    if not args.dump and missing:
        parser.error("the test needs --" + ", --".join(name.replace("_", "-") for name in missing))
    return args


# --- The outer run: a session of its own, and nothing left behind. ---------

def processes_in_group(group):
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            if int(fields[2]) == group:
                with open(f"/proc/{entry}/comm") as comm:
                    found.append(f"{entry} {comm.read().strip()}")
        except (OSError, IndexError, ValueError):
            pass  # gone meanwhile
    return found


def end_group(group):
    """Lets the session's processes end by themselves, then ends the rest."""
    deadline = time.monotonic() + 10
    while processes_in_group(group) and time.monotonic() < deadline:
        time.sleep(0.1)
    left = processes_in_group(group)
    if left:
        print("ending what the session left behind:", ", ".join(left), file=sys.stderr)
        for sig in (signal.SIGTERM, signal.SIGKILL):
            try:
                os.killpg(group, sig)
            except ProcessLookupError:
                break
            deadline = time.monotonic() + 5
            while processes_in_group(group) and time.monotonic() < deadline:
                time.sleep(0.1)


def session_environment(runtime):
    """The session's environment: a runtime folder of its own, where the
    accessibility bus that D-Bus starts for it puts its socket (without one,
    every session of the user shares ~/.cache/at-spi/bus, and a bus that
    another run starts takes the socket over), and no display or bus of the
    caller's, which that bus would announce itself on or the client use."""
    environment = {k: v for k, v in os.environ.items()
                   if k not in ("DISPLAY", "WAYLAND_DISPLAY", "AT_SPI_BUS_ADDRESS")}
    environment["XDG_RUNTIME_DIR"] = runtime
    return environment


def run_outer(args):
    command = [args.dbus_run_session, "--", sys.executable, os.path.abspath(__file__), "--inner"] + sys.argv[1:]

    def stop(signum, frame):
        raise SystemExit(f"stopped by signal {signum}")

    signal.signal(signal.SIGTERM, stop)
    with tempfile.TemporaryDirectory(prefix="tarvelin-a11y-run-") as runtime:
        inner = subprocess.Popen(command, start_new_session=True, env=session_environment(runtime))
        try:
            return inner.wait(timeout=WHOLE_RUN)
        except subprocess.TimeoutExpired:
            print(f"the test did not end within {WHOLE_RUN} s", file=sys.stderr)
            return 1
        finally:
            end_group(inner.pid)
            inner.wait()


# --- The inner run, on the private session bus. ----------------------------

class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class Client:
    """pyatspi, with GLib's main context turned while waiting so that events
    arrive.  Like a screen reader it listens to every key, and presents
    each focus that lands on a line as Orca does before it speaks: it
    counts the items of a list (asking for every child) or the rows and
    columns of a table, while keys wait for its answer."""

    EVENTS = ("object:state-changed:selected", "object:state-changed:checked", "focus:")

    def __init__(self, events=EVENTS):
        import pyatspi
        from gi.repository import Atspi, GLib

        self.pyatspi = pyatspi
        self.context = GLib.MainContext.default()
        self.events = []
        self.keys = []
        self.desktop = pyatspi.Registry.getDesktop(0)
        # Every read goes to the program, never to a cache of earlier answers.
        self.desktop.set_cache_mask(Atspi.Cache.NONE)
        pyatspi.Registry.registerEventListener(self.heard, *events)
        pyatspi.Registry.registerKeystrokeListener(self.key, mask=pyatspi.allModifiers(),
                                                   kind=(pyatspi.KEY_PRESSED_EVENT, pyatspi.KEY_RELEASED_EVENT))

    def key(self, event):
        self.keys.append((event.type, event.event_string))
        return False  # not consumed: the program has it

    def heard(self, event):
        try:
            source = event.source
            self.events.append((event.type, source.getRoleName(), source.name, event.detail1))
            if event.type == "focus:":
                self.present(source)
        except Exception:  # the source may be gone already
            self.events.append((event.type, None, None, event.detail1))

    def present(self, source):
        holder = source.parent
        if holder is None:
            return
        if holder.getRole() == self.pyatspi.ROLE_LIST:
            len([x for x in holder if x.getRole() == self.pyatspi.ROLE_LIST_ITEM])
        elif holder.getRole() == self.pyatspi.ROLE_TABLE:
            table = holder.queryTable()
            (table.nRows, table.nColumns)

    def turn(self):
        while self.context.pending():
            self.context.iteration(False)

    def wait_for(self, condition, what, limit=GENEROUS):
        deadline = time.monotonic() + limit
        while True:
            self.turn()
            try:
                value = condition()
            except Failure:
                raise
            except Exception:  # an object that went away while being read
                value = None
            if value:
                return value
            if time.monotonic() > deadline:
                raise Failure(f"timed out waiting for {what}")
            time.sleep(0.02)

    def heard_event(self, kind, role, name, detail):
        return self.times_heard(kind, role, name, detail) > 0

    def times_heard(self, kind, role, name, detail):
        return self.events.count((kind, role, name, detail))

    def heard_key(self, name):
        return any(string == name for kind, string in self.keys if kind == self.pyatspi.KEY_PRESSED_EVENT)


def children(node):
    return [node.getChildAtIndex(i) for i in range(node.childCount)]


def states(node):
    pyatspi = sys.modules["pyatspi"]
    return {pyatspi.stateToString(s) for s in node.getState().getStates()}


def actions(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [(action.getName(i), action.getKeyBinding(i)) for i in range(action.nActions)]


def do_action(node, name):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    check(name in names, f"{node.getRoleName()} {node.name!r} has no action {name!r}: {names}")
    action.doAction(names.index(name))


def find(node, role, name):
    """The child, or the child of a group box among the children, of that role and name."""
    panels = []
    for child in children(node):
        if child.getRoleName() == role and child.name == name:
            return child
        if child.getRoleName() == "panel":
            panels.append(child)
    for panel in panels:
        for child in children(panel):
            if child.getRoleName() == role and child.name == name:
                return child
    raise Failure(f"no {role} {name!r} among {[(c.getRoleName(), c.name) for c in children(node)]} "
                  f"and their group boxes' children")


def relations(node):
    """Each relation of `node` as (type, role, name) of its target, in order."""
    pyatspi = sys.modules["pyatspi"]
    names = {pyatspi.RELATION_LABELLED_BY: "labelled by", pyatspi.RELATION_LABEL_FOR: "label for"}
    found = []
    for relation in node.getRelationSet():
        for i in range(relation.getNTargets()):
            target = relation.getTarget(i)
            found.append((names.get(relation.getRelationType(), str(relation.getRelationType())),
                          target.getRoleName(), target.name))
    return found


def row_of(table, row):
    """The names of a table's cells in `row`."""
    cells = table.queryTable()
    return [cells.getAccessibleAt(row, column).name for column in range(cells.nColumns)]


def dump(node, out, depth=0, all_items=False):
    line = f"{'  ' * depth}{node.getRoleName()} {node.name!r} [{', '.join(sorted(states(node)))}]"
    if actions(node):
        line += " actions " + ", ".join(f"{n}({k})" if k else n for n, k in actions(node))
    if relations(node):
        line += " " + ", ".join(f"{kind} {role} {name!r}" for kind, role, name in relations(node))
    out.append(line)
    if node.getRoleName() == "table":
        table = node.queryTable()
        headers = [table.getColumnHeader(c) for c in range(table.nColumns)] if table.nRows else []
        if any(headers):
            out.append(f"{'  ' * (depth + 1)}column headers: " + " | ".join(h.name for h in headers))
        shown = table.nRows if all_items else min(table.nRows, 2)
        for row in range(shown):
            first = table.getAccessibleAt(row, 0)
            out.append(f"{'  ' * (depth + 1)}row {row}: " + " | ".join(row_of(node, row)) +
                       f" [{', '.join(sorted(states(first)))}]")
        if shown < table.nRows:
            out.append(f"{'  ' * (depth + 1)}... {table.nRows - shown} more rows")
        return
    for child in children(node):
        dump(child, out, depth + 1, all_items)


def start_xvfb(xvfb, stack):
    read_end, write_end = os.pipe()
    server = subprocess.Popen([xvfb, "-displayfd", str(write_end), "-screen", "0", "800x560x24", "-nolisten", "tcp"],
                              pass_fds=(write_end,), stderr=subprocess.DEVNULL)
    stack.callback(stop_process, server)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + GENEROUS
    while not number.endswith(b"\n"):
        ready, _, _ = select.select([read_end], [], [], max(0, deadline - time.monotonic()))
        chunk = os.read(read_end, 16) if ready else b""
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    check(number.strip(), "Xvfb did not start")
    return ":" + number.decode().strip()


def stop_process(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class StderrWatch:
    """Passes a program's standard error on, counting the key events Qt's
    bridge had no answer for in time."""

    def __init__(self, stream):
        self.no_reply = 0
        self.thread = threading.Thread(target=self.read, args=(stream,), daemon=True)
        self.thread.start()

    def read(self, stream):
        for line in stream:
            text = line.decode(errors="replace")
            if "keyEventError" in text and "NoReply" in text:
                self.no_reply += 1
            sys.stderr.write(text)

    def join(self):
        self.thread.join(timeout=GENEROUS)


def start_probe(probe_child, library, stack):
    """A child that maps `library` until it is stopped; returns once it has."""
    child = subprocess.Popen([probe_child, library], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    stack.callback(stop_process, child)
    stack.callback(child.stdin.close)
    ready, _, _ = select.select([child.stdout], [], [], GENEROUS)
    check(ready and child.stdout.read(1) == b"R", "the probe child did not load its library")
    return child


def start_namespace_holder(probe_child, source, target, stack):
    """A child that maps `source` as `target`, bound over it in a mount namespace
    of its own; None when this machine lets it make none."""
    child = subprocess.Popen([probe_child, "--bind", source, target, "--map", target],
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    stack.callback(stop_process, child)
    stack.callback(child.stdin.close)
    ready, _, _ = select.select([child.stdout], [], [], GENEROUS)
    status = child.stdout.read(1) if ready else b""
    if status == b"N":
        return None
    check(status == b"R", f"the namespace holder did not map its file: {status!r}")
    return child


def press_key(display, key):
    """A key on the keyboard, to the window that has the input focus."""
    subprocess.run(["xdotool", "key", key], check=True, env=dict(os.environ, DISPLAY=display))


def close_window(display, title):
    """What a window manager does for its close button: WM_DELETE_WINDOW."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"], capture_output=True,
                           text=True, env=dict(os.environ, DISPLAY=display))
    windows = found.stdout.split()
    check(len(windows) == 1, f"looked for one window named {title}, found {windows}")

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = x11.XOpenDisplay(display.encode())
    check(connection, f"cannot open display {display}")
    event = Event()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = int(windows[0])
    event.xclient.message_type = x11.XInternAtom(connection, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(connection, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(connection, int(windows[0]), 0, 0, ctypes.byref(event))
    x11.XFlush(connection)
    x11.XCloseDisplay(connection)


# The main window's children in the order a screen reader walks them: the
# menu bar, then the group boxes, each holding the controls that lie in it
# in tab order.
MAIN_WINDOW = [
    ("menu bar", ""),
    ("panel", "loaded modules"),
    ("panel", "differences"),
]

LOADED_MODULES = [
    ("table", "modules (after starting prg)"),
    ("table", "modules (before starting prg)"),
    ("push button", "List differences"),
    ("push button", "Reset all"),
    ("label", "modules (after starting prg)"),
    ("label", "modules (before starting prg)"),
]

HEADINGS = ["name", "count", "handle", "type", "path / file name"]

DIFFERENCES = [("label", heading) for heading in HEADINGS] + [
    ("table", "differences"),
    ("check box", "by count"),
    ("check box", "by name"),
    ("label", "List differences"),
]

ABOUT_BOX = [
    ("panel", ""),  # the frame around the texts and OK
    ("image", "Tarvelin"),
]

ABOUT_FRAME = [
    ("label", "Copyright 1997 the Tarvelin team\n\nMail: tarvelin@example.invalid\n\n"
              "Thanks to everyone who tested\nand told us what they found."),
    ("push button", "OK"),
    ("label", None),  # the build date
    ("label", None),  # the build time
]


def check_children(node, expected):
    found = [(c.getRoleName(), c.name) for c in children(node)]
    matches = len(found) == len(expected) and all(
        role == want_role and (want_name is None or name == want_name)
        for (role, name), (want_role, want_name) in zip(found, expected))
    check(matches, f"{node.getRoleName()} {node.name!r} holds\n  {found}\nexpected\n  {expected}")


def probe_rows(diffs, path):
    """The rows of the differences table whose path is `path`."""
    table = diffs.queryTable()
    last = table.nColumns - 1
    return [row for row in range(table.nRows) if table.getAccessibleAt(row, last).name == path]


def line_cell(diffs, row):
    """The first cell of a line: the one that takes the focus."""
    return diffs.queryTable().getAccessibleAt(row, 0)


def own_module_name():
    """Nine lower-case letters no other run draws, beginning as the test's fixtures do."""
    return "a11y" + "".join(random.choice(string.ascii_lowercase) for _ in range(5))


def run_inner(args):
    with tempfile.TemporaryDirectory(prefix="tarvelin-a11y-") as scratch, ExitStack() as stack:
        client = Client()
        display = start_xvfb(args.xvfb, stack)

        environment = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        environment.update(DISPLAY=display, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        # The program and its module copied where no other process maps them:
        # a difference line for either would mean the first record missed
        # what the program itself had loaded when its window first showed.
        own = os.path.join(scratch, "own")
        binary = os.path.join(own, "bin", "tarvelin")
        module = os.path.normpath(os.path.join(own, "bin", args.qt_module_from_program))
        os.makedirs(os.path.dirname(binary))
        os.makedirs(os.path.dirname(module), exist_ok=True)
        shutil.copy(args.program, binary)
        shutil.copy(args.qt_module, module)
        # The library a child loads after the first record, and the child:
        # copies that no other process maps, under names whose first nine
        # bytes (their module names) are this run's own, so that no file of
        # another run holds the name and leaves ours an alias.  Made before
        # the program starts, so that neither can take the identity (device
        # and inode) of a file that the first record saw and that was
        # deleted since: the program would take it for that file.
        library_name, child_name = own_module_name(), own_module_name()
        while child_name == library_name:
            child_name = own_module_name()
        library = os.path.join(scratch, library_name + "probe.so")
        probe_child = os.path.join(scratch, child_name + "child")
        shutil.copy(args.probe_library, library)
        # Another file, which a process of another mount namespace maps
        # under the library's very path.
        impostor = os.path.join(scratch, "impostor.so")
        shutil.copy(args.probe_library, impostor)
        shutil.copy(args.probe_child, probe_child)
        program = subprocess.Popen([binary], env=environment, stderr=subprocess.PIPE)
        stack.callback(stop_process, program)
        errors = StderrWatch(program.stderr)

        def program_on_bus():
            check(program.poll() is None, f"the program ended with {program.returncode} before it reached the bus")
            return next((a for a in children(client.desktop) if a.get_process_id() == program.pid), None)

        app = client.wait_for(program_on_bus, "the program on the accessibility bus")
        main = client.wait_for(lambda: next((w for w in children(app) if w.getRoleName() == "frame"), None),
                               "the main window")
        check(main.name == "Tarvelin", f"the main window is named {main.name!r}")
        check({"showing", "enabled"} <= states(main), f"main window states {states(main)}")

        # Each group box holds what lies in it, each control's parent its group.
        check_children(main, MAIN_WINDOW)
        loaded = find(main, "panel", "loaded modules")
        group = find(main, "panel", "differences")
        for panel, expected in [(loaded, LOADED_MODULES), (group, DIFFERENCES)]:
            check_children(panel, expected)
            for index, child in enumerate(children(panel)):
                up = child.parent
                check((up.getRoleName(), up.name, child.getIndexInParent()) == ("panel", panel.name, index),
                      f"{child.getRoleName()} {child.name!r}: parent {up.getRoleName()} {up.name!r}, "
                      f"index {child.getIndexInParent()}")

        before = find(main, "table", "modules (before starting prg)")
        diffs = find(main, "table", "differences")
        list_differences = find(main, "push button", "List differences")
        by_count = find(main, "check box", "by count")
        by_name = find(main, "check box", "by name")

        # A list labelled by its caption first (a screen reader reads the
        # first), then by its group box; the caption and the group label it.
        caption = find(loaded, "label", "modules (before starting prg)")
        check(relations(before) == [("labelled by", "label", "modules (before starting prg)"),
                                    ("labelled by", "panel", "loaded modules")],
              f"the before list's relations: {relations(before)}")
        check(("label for", "table", "modules (before starting prg)") in relations(caption),
              f"its caption's relations: {relations(caption)}")
        check(relations(diffs) == [("labelled by", "panel", "differences")],
              f"the differences list's relations: {relations(diffs)}")
        held = [kind_role_name for kind_role_name in relations(group) if kind_role_name[0] == "label for"]
        check(sorted(held) == sorted(("label for", role, name) for role, name in DIFFERENCES),
              f"the differences group labels what it holds: {held}")
        check(("labelled by", "panel", "differences") in relations(by_count), f"by count: {relations(by_count)}")

        client.wait_for(lambda: before.childCount > 0, "the first record in the before list")
        check(before.queryTable().nRows == before.childCount and before.queryTable().nColumns == 1,
              "the before list's cells are its lines, one column")
        first = before.getChildAtIndex(0)
        check(first.getRoleName() == "table cell" and first.name, f"the before list's first child: {first}")
        check({"selectable", "focusable"} <= states(first) and "selected" not in states(first),
              f"a module line's states: {states(first)}")
        check(actions(list_differences) == [("Press", "Alt+L")], f"List differences: {actions(list_differences)}")
        check("focused" in states(list_differences), "the focus starts on List differences")
        check(actions(by_count) == [("Toggle", "Alt+C")], f"by count: {actions(by_count)}")
        check("checked" in states(by_name) and "checked" not in states(by_count), "by name is checked, by count not")
        info = find(find(main, "menu bar", ""), "menu item", "Info")
        about_item = find(children(info)[0], "menu item", "About...")

        # Into the before list, where nothing is selected: the focus lands on
        # the line the focus frame marks, its first, which is told; the first
        # Down selects that very line, told as the cell it is on selected
        # (the focus stays, so a screen reader hears the selection).
        first_line = first.name
        press_key(display, "shift+Tab")
        client.wait_for(lambda: client.heard_event("focus:", "table cell", first_line, 0),
                        "the focus on the before list's first line told")
        check({"focused"} <= states(first) and "selected" not in states(first), f"its states: {states(first)}")
        press_key(display, "Down")
        client.wait_for(lambda: client.heard_event("object:state-changed:selected", "table cell", first_line, 1),
                        "the first line's selection told")
        check(list(before.queryTable().getSelectedRows()) == [0] and "focused" in states(first),
              f"the first line selected and focused: rows {list(before.queryTable().getSelectedRows())}, "
              f"states {states(first)}")
        check(client.times_heard("focus:", "table cell", first_line, 0) == 1, "the focus told once, staying")
        client.wait_for(lambda: client.heard_key("Down"), "the key heard by the screen reader's key listener")

        # A library a child loads after the first record, and another file
        # under its path in a mount namespace of its own.
        start_probe(probe_child, library, stack)
        holder = start_namespace_holder(probe_child, impostor, library, stack)
        do_action(list_differences, "Press")
        table = diffs.queryTable()
        check(table.nColumns == len(HEADINGS), f"the differences list has {table.nColumns} columns")
        try:
            row = client.wait_for(lambda: probe_rows(diffs, library), "the probe library listed")[0]
        except Failure as failure:
            rows = [row_of(diffs, r) for r in range(diffs.queryTable().nRows)]
            raise Failure(f"{failure}; the differences list holds {rows}") from None
        # Its headings are its column headers.
        check([table.getColumnHeader(c).name for c in range(table.nColumns)] == HEADINGS
              and [table.getColumnDescription(c) for c in range(table.nColumns)] == HEADINGS,
              f"column headers {[table.getColumnHeader(c).name for c in range(table.nColumns)]}")
        check(table.getColumnHeader(0).getRoleName() == "label", "the heading on screen heads the column")
        if holder is None:
            print("no mount namespace may be made here: the line of another namespace's file is not checked")
        else:
            marked = client.wait_for(lambda: probe_rows(diffs, library + " (in another mount namespace)"),
                                     "the other namespace's file listed")
            names = [row_of(diffs, r)[0] for r in marked]
            check(names == [library_name[:7] + "~1"], f"the other namespace's file reads as an alias, marked: {names}")
        # The handle fills eight places.  One past 0x7FFF reads negative:
        # handles leave 1..0x7FFF once the program remembers 32,767 files,
        # as it may on a busy machine (a fault of the handle rule's own).
        fields = row_of(diffs, row)
        check(fields[:2] == [library_name, "1"] and re.fullmatch(r"\d{8}|-\d{7}", fields[2])
              and fields[3:] == ["so", library], f"the difference line reads {fields}")
        item = line_cell(diffs, row)
        check("selected" not in states(item), "nothing is selected yet")
        with open(f"/proc/{program.pid}/maps") as maps:
            check(module in maps.read(), f"the program maps its module {module}")
        own_lines = [row_of(diffs, r) for r in range(table.nRows) if row_of(diffs, r)[-1].startswith(own + "/")]
        check(not own_lines, f"the program's own files are not new: {own_lines}")

        # Selecting the line through its action, as a click on it.
        do_action(item, "Press")
        client.wait_for(lambda: {"selected", "focused"} <= states(item), "the line selected and focused")
        check("focused" in states(diffs) and "focused" not in states(list_differences), "the focus went to the list")
        check(list(table.getSelectedRows()) == [row], "the table gives the selected row")
        check(all("selected" in states(table.getAccessibleAt(row, c)) for c in range(table.nColumns)),
              "every cell of the line selected")
        client.wait_for(lambda: client.heard_event("object:state-changed:selected", "table cell", item.name, 1),
                        "the selection announced")
        client.wait_for(lambda: client.heard_event("focus:", "table cell", item.name, 0), "the focus on the line announced")
        line = item.name
        tree = ["The main window after List differences, the probe line selected:"]
        dump(main, tree, all_items=False)
        tree.append("")
        tree.append("Its differences list:")
        dump(diffs, tree, all_items=True)

        # A click on the selected line changes nothing; one on another line
        # (the probe child's program is new too) moves the selection.
        do_action(item, "Press")
        others = probe_rows(diffs, probe_child)
        check(len(others) == 1 and row_of(diffs, others[0])[0] == child_name,
              f"the probe child's program is listed as new, once: {[row_of(diffs, r) for r in others]}")
        other = line_cell(diffs, others[0])
        do_action(other, "Press")
        client.wait_for(lambda: "selected" in states(other) and "selected" not in states(item), "the selection moved")
        client.wait_for(lambda: client.heard_event("object:state-changed:selected", "table cell", line, 0)
                        and client.heard_event("focus:", "table cell", other.name, 0), "the move announced")
        # Each change was told once (the selected line clicked again is none).
        for event in [("focus:", "table cell", line, 0), ("object:state-changed:selected", "table cell", line, 1)]:
            check(client.times_heard(*event) == 1, f"heard {event} {client.times_heard(*event)} times")

        # The user moves along the list with the keyboard: the line moved to
        # is selected and focused, and told.
        at = others[0]
        key, neighbour = ("Up", at - 1) if at > 0 else ("Down", at + 1)
        target = line_cell(diffs, neighbour)
        told = client.times_heard("focus:", "table cell", target.name, 0)
        press_key(display, key)
        client.wait_for(lambda: {"selected", "focused"} <= states(target), f"{key} selecting the next line")
        client.wait_for(lambda: client.times_heard("focus:", "table cell", target.name, 0) == told + 1,
                        "the line moved to announced")

        # by count: checked, the list built again (the selection gone with it).
        do_action(by_count, "Toggle")
        client.wait_for(lambda: "checked" in states(by_count), "by count checked")
        client.wait_for(lambda: client.heard_event("object:state-changed:checked", "check box", "by count", 1),
                        "by count's check announced")
        client.wait_for(lambda: len(probe_rows(diffs, library)) == 1 and not diffs.queryTable().getSelectedRows(),
                        "the list built again, once, with nothing selected")
        # by name off: new modules are no longer listed.
        do_action(by_name, "Toggle")
        client.wait_for(lambda: "checked" not in states(by_name), "by name unchecked")
        client.wait_for(lambda: client.heard_event("object:state-changed:checked", "check box", "by name", 0),
                        "by name's check announced")
        client.wait_for(lambda: not probe_rows(diffs, library), "the new library no longer listed")

        # The About box, from the menu.
        do_action(about_item, "Press")
        about = client.wait_for(lambda: next((w for w in children(app) if w.getRoleName() == "dialog"), None),
                                "the About box")
        check(about.name == "Tarvelin ... V 1.10", f"the About box is named {about.name!r}")
        check_children(about, ABOUT_BOX)
        frame = children(about)[0]
        check_children(frame, ABOUT_FRAME)
        date = children(frame)[2].name
        check(re.fullmatch(r"[A-Z][a-z]{2} {1,2}\d{1,2} \d{4}", date), f"the build date reads {date!r}")
        check(actions(find(about, "push button", "OK")) == [("Press", "")], "OK is pressed, with no shortcut")
        client.wait_for(lambda: "enabled" not in states(main), "the main window held while the box is up")
        tree.append("")
        tree.append("The About box:")
        dump(about, tree)
        os.makedirs(args.artifacts, exist_ok=True)
        with open(os.path.join(args.artifacts, "accessibility_tree.txt"), "w") as out:
            out.write("\n".join(tree) + "\n")

        do_action(find(about, "push button", "OK"), "Press")
        client.wait_for(lambda: all(w.getRoleName() != "dialog" for w in children(app)), "the About box gone")
        client.wait_for(lambda: "enabled" in states(main), "the main window free again")

        # Each toggle was told once, though the lists were drawn again and again.
        for event in [("object:state-changed:checked", "check box", "by count", 1),
                      ("object:state-changed:checked", "check box", "by name", 0)]:
            check(client.times_heard(*event) == 1, f"heard {event} {client.times_heard(*event)} times")

        close_window(display, "Tarvelin")
        try:
            status = program.wait(timeout=GENEROUS)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end after the close request")
        check(status == 0, f"the program ended with {status}")
        errors.join()
        print(f"key events the screen reader's listener heard: {len(client.keys)}; "
              f"left unanswered in time (Qt's NoReply): {errors.no_reply}")
        return 0


# The notices the notice program raises, as given and as a screen reader
# reads them: the second holds a control byte and markup, read as shown.
FIRST_NOTICE = "The module list is incomplete: 3 processes could not be read"
SECOND_NOTICE = "The list of differences is full \x07<b>at 32767</b>"
SECOND_READ = "The list of differences is full \\x07<b>at 32767</b>"


def height_of(node):
    return node.queryComponent().getExtents(sys.modules["pyatspi"].DESKTOP_COORDS).height


def run_notice(args):
    with ExitStack() as stack:
        client = Client(Client.EVENTS + ("object:state-changed:showing", "object:property-change:accessible-name"))
        display = start_xvfb(args.xvfb, stack)
        environment = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        environment.update(DISPLAY=display, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        program = subprocess.Popen([args.notice_program, FIRST_NOTICE, SECOND_NOTICE], env=environment)
        stack.callback(stop_process, program)

        def program_on_bus():
            check(program.poll() is None, f"the program ended with {program.returncode} before it reached the bus")
            return next((a for a in children(client.desktop) if a.get_process_id() == program.pid), None)

        app = client.wait_for(program_on_bus, "the program on the accessibility bus")
        main = client.wait_for(lambda: next((w for w in children(app) if w.getRoleName() == "frame"), None),
                               "the main window")
        check_children(main, MAIN_WINDOW)
        plain_height = height_of(main)

        def notice_named(name):
            last = main.getChildAtIndex(main.childCount - 1)
            return last if last.getRoleName() == "notification" and last.name == name else None

        # It appears: last among the window's children, its line a label, heard showing.
        do_action(find(main, "push button", "List differences"), "Press")
        notice = client.wait_for(lambda: notice_named(FIRST_NOTICE), "the notice in the window")
        check_children(main, MAIN_WINDOW + [("notification", FIRST_NOTICE)])
        check_children(notice, [("label", FIRST_NOTICE)])
        check("showing" in states(notice), f"the notice's states: {states(notice)}")
        client.wait_for(lambda: client.heard_event("object:state-changed:showing", "notification", FIRST_NOTICE, 1),
                        "the notice's showing announced")
        client.wait_for(lambda: height_of(main) == plain_height + height_of(notice),
                        f"the window grown by the notice (it was {plain_height} high; now {height_of(main)}, "
                        f"the notice {height_of(notice)})")

        # Another takes its place: a new name, presented again.
        do_action(find(main, "push button", "Reset all"), "Press")
        client.wait_for(lambda: notice_named(SECOND_READ), "the second notice, read as shown")
        client.wait_for(lambda: client.heard_event("object:property-change:accessible-name", "notification",
                                                   SECOND_READ, 0), "the new text announced")
        client.wait_for(lambda: client.heard_event("object:state-changed:showing", "notification", SECOND_READ, 1),
                        "the new notice presented")
        check_children(main, MAIN_WINDOW + [("notification", SECOND_READ)])

        # Taken away: no node for it, and the window as it was.
        do_action(find(main, "check box", "by name"), "Toggle")
        client.wait_for(lambda: main.childCount == len(MAIN_WINDOW), "the notice gone from the window")
        check_children(main, MAIN_WINDOW)
        client.wait_for(lambda: height_of(main) == plain_height, "the window back to its height")

        close_window(display, "Tarvelin")
        try:
            status = program.wait(timeout=GENEROUS)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end after the close request")
        check(status == 0, f"the program ended with {status}")
        return 0


def dump_running():
    client = Client()
    apps = [a for a in children(client.desktop) if a is not None and a.name == "Tarvelin"]
    for app in apps:
        lines = []
        for window in children(app):
            dump(window, lines)
        print(f"Tarvelin, process {app.get_process_id()}:")
        print("\n".join(lines))
    if not apps:
        print("no Tarvelin on the accessibility bus", file=sys.stderr)
    return 0 if apps else 1


def main():
    args = parse_arguments()
    if args.dump:
        return dump_running()
    if not args.inner:
        return run_outer(args)
    try:
        return run_notice(args) if args.notice_program else run_inner(args)
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
