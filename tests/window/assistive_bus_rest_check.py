"""Listens on the accessibility bus as a screen reader does, with the window's run report open
after a stop: "Convert the rest" is there, enabled and focusable; moving the focus to it is
announced with its name; pressing it through the bus converts the two files the stop left,
and the run's outcome is announced."""
import subprocess
import sys

import pyatspi

from assistive_bus_tree import actions, application, find, listen_and_end

WINDOW = sys.argv[1]
OUTCOME = "2 converted, 0 failed"
problems = []
focused = []  # names of what the focus moved to, as announced
heard = []  # descriptions of the bar as their changes were announced


def on_focus(event):
    try:
        if event.detail1:
            focused.append(event.source.name)
    except Exception as error:
        focused.append(repr(error))


def on_description(event):
    try:
        if event.source.getRoleName() == "progress bar":
            heard.append(event.source.description)
    except Exception as error:
        heard.append(repr(error))


pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
pyatspi.Registry.registerEventListener(on_description,
                                       "object:property-change:accessible-description")
window = subprocess.Popen([WINDOW, "rest"], stdin=subprocess.PIPE)
state = {"app": None, "focused": False, "pressed": False, "ticks": 0}


def step():
    state["ticks"] += 1
    if state["ticks"] > 900:  # a minute and a half
        problems.append("timed out (application %s, focused %s, pressed %s); focus: %r, "
                        "heard: %r" % (state["app"] is not None, state["focused"],
                                       state["pressed"], focused, heard))
        pyatspi.Registry.stop()
        return False
    if state["app"] is None:
        state["app"] = application()
        return True
    app = state["app"]
    rest = find(app, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and
                n.name == "Convert the rest")
    if rest is None:
        return True
    if not state["focused"]:
        states = rest.getState()
        for wanted in (pyatspi.STATE_ENABLED, pyatspi.STATE_FOCUSABLE, pyatspi.STATE_SHOWING):
            if not states.contains(wanted):
                problems.append("Convert the rest is not %s" % pyatspi.stateToString(wanted))
        if "Press" not in actions(rest):
            problems.append("Convert the rest offers no Press: %r" % actions(rest))
        if problems:
            pyatspi.Registry.stop()
            return False
        rest.queryComponent().grabFocus()
        state["focused"] = True
        return True
    if not state["pressed"]:
        if "Convert the rest" not in focused:
            return True
        rest.queryAction().doAction(actions(rest).index("Press"))
        state["pressed"] = True
        return True
    if OUTCOME not in heard:
        return True
    rows = find(app, lambda n: n.name == "Presentations to convert")
    items = [rows.getChildAtIndex(i) for i in range(rows.childCount)] if rows else []
    items = [n for n in items if n is not None and n.getRole() == pyatspi.ROLE_LIST_ITEM]
    converted = [n.name for n in items if n.description.startswith("Converted")]
    if len(converted) != 3:
        problems.append("converted rows after the rest: %r of %r" %
                        (converted, [(n.name, n.description) for n in items]))
    pyatspi.Registry.stop()
    return False


listen_and_end(step, window, problems, "focus:", focused, "heard:", heard)
