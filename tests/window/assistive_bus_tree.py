"""What the accessibility bus checks look up in the tree of accessible objects, as a screen
reader walks it."""
import subprocess
import sys

import pyatspi
from gi.repository import GLib


def find(node, test, depth=0):
    """The first object below node (node too) that passes the test, at most 12 levels down."""
    if node is None or depth > 12:
        return None
    if test(node):
        return node
    for i in range(node.childCount):
        found = find(node.getChildAtIndex(i), test, depth + 1)
        if found is not None:
            return found
    return None


def actions(node):
    """The names of the actions the object offers."""
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def application(name="Tallowmere"):
    """The application of that name on the desktop, once it is there."""
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == name:
            return app
    return None


def tolerant(step):
    """The step as a timer calls it: an object that went away while it was read (the window
    changes its tree as it goes) is looked for again at the next tick, as a screen reader
    would, instead of ending the timer."""
    def run():
        try:
            return step()
        except GLib.GError:
            return True
    return run


def listen_and_end(step, window, problems, *heard):
    """Runs the step every tenth of a second while listening on the bus, then lets the window
    end (it ends when its input closes), prints what was heard and each problem, and exits with
    the verdict."""
    GLib.timeout_add(100, tolerant(step))
    pyatspi.Registry.start()
    window.stdin.close()
    try:
        window.wait(timeout=20)
    except subprocess.TimeoutExpired:
        window.kill()
        problems.append("the window did not end")
    print(*heard)
    for problem in problems:
        print("FAIL:", problem)
    sys.exit(1 if problems else 0)
