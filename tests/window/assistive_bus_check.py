"""Listens on the accessibility bus as a screen reader does, runs the window on a fake office,
presses "Start Converting" through the bus and checks what a screen reader hears: the bar's
value read and its changes announced (its full value kept after the run), each change of its
caption announced once, its outcome, each row's state (the failed row's cause), the window as
a frame, no action that does harm, and a row's menu opened from the row."""
import subprocess
import sys

import pyatspi

from assistive_bus_tree import actions, application, find, listen_and_end

WINDOW = sys.argv[1]
OUTCOME = "1 converted, 1 failed"
problems = []
heard = []  # (role, description) of every description change announced
values = []  # the bar's value as each change of it was announced


def on_description(event):
    # As a screen reader does, read the changed description when the change is announced (the
    # announcement does not carry it: by then a later change may have come).
    try:
        heard.append((event.source.getRoleName(), event.source.description))
    except Exception as error:  # the object may be gone already
        heard.append(("?", repr(error)))


def on_value(event):
    # As a screen reader does, read the value when its change is announced.
    try:
        if event.source.getRoleName() == "progress bar":
            values.append(event.source.queryValue().currentValue)
            if values[-1] == 50.0 and not state["released"]:
                # Heard at half: the second file may go on.
                state["released"] = True
                window.stdin.write(b"n")
                window.stdin.flush()
    except Exception as error:
        values.append(repr(error))


pyatspi.Registry.registerEventListener(on_description,
                                       "object:property-change:accessible-description")
pyatspi.Registry.registerEventListener(on_value, "object:value-changed",
                                       "object:property-change:accessible-value")
def on_showing(event):
    # A menu that shows is announced as showing, with its entries (a popup is no child of the
    # application's, so this is how a screen reader meets it).
    try:
        if event.detail1 and event.source.getRoleName() == "popup menu":
            menus.append([event.source.getChildAtIndex(i).name
                          for i in range(event.source.childCount)])
    except Exception as error:
        menus.append(repr(error))


menus = []
pyatspi.Registry.registerEventListener(on_showing, "object:state-changed:showing")
window = subprocess.Popen([WINDOW], stdin=subprocess.PIPE)
state = {"app": None, "pressed": False, "ticks": 0, "released": False, "menu": False}


def step():
    state["ticks"] += 1
    if state["ticks"] > 600:  # a minute
        problems.append("timed out (application %s, pressed %s); heard: %r, values: %r"
                        % (state["app"] is not None, state["pressed"], heard, values))
        pyatspi.Registry.stop()
        return False
    if state["app"] is None:
        state["app"] = application()
        return True
    app = state["app"]
    frame = find(app, lambda n: n.getRole() == pyatspi.ROLE_FRAME)
    bar = find(app, lambda n: n.getRole() == pyatspi.ROLE_PROGRESS_BAR)
    start = find(app, lambda n: n.name == "Start Converting")
    rows = find(app, lambda n: n.name == "Presentations to convert")
    if frame is None or bar is None or start is None or rows is None:
        return True
    if not state["pressed"]:
        # The toolkit may offer actions on anything with a value: they must change nothing.
        try:
            before = bar.queryValue().currentValue
        except NotImplementedError:
            problems.append("the bar offers no value")
            pyatspi.Registry.stop()
            return False
        for i, name in enumerate(actions(bar)):
            bar.queryAction().doAction(i)
            if bar.queryValue().currentValue != before:
                problems.append("the bar's action %r changed its value" % name)
        names = actions(start)
        if "Press" not in names:
            problems.append("Start offers no Press: %r" % names)
            pyatspi.Registry.stop()
            return False
        start.queryAction().doAction(names.index("Press"))
        state["pressed"] = True
        return True
    # The run has ended when its outcome and the bar's last value have been announced (the two
    # announcements may come in either order).
    if not any(role == "progress bar" and text == OUTCOME for role, text in heard) or \
            not values or values[-1] != 100.0:
        return True
    if state["menu"]:
        # The converted row's menu was asked for: it shows, with what it offers.
        if not menus:
            return True
        entries = menus[-1] if isinstance(menus[-1], list) else []
        for wanted in ("Open result", "Show in folder", "Remove from list"):
            if not any(name.startswith(wanted) for name in entries):
                problems.append("the row's menu offers %r, without %r" % (menus[-1], wanted))
        pyatspi.Registry.stop()
        return False
    if bar.description != OUTCOME:
        problems.append("the bar describes itself as %r" % bar.description)
    # The value was heard as it rose (half of the two files done) and it stays full.
    if 50.0 not in values:
        problems.append("the bar's value changes heard: %r" % values)
    # The caption changed three times (each file as it started, then the outcome): three
    # announcements, not one for each time the window set it.
    captions = [text for role, text in heard if role == "progress bar"]
    if len(captions) != 3 or captions[-1] != OUTCOME:
        problems.append("the caption's announcements: %r" % captions)
    items = [rows.getChildAtIndex(i) for i in range(rows.childCount)]
    items = [n for n in items if n is not None and n.getRole() == pyatspi.ROLE_LIST_ITEM]
    descriptions = {n.name.rsplit("/", 1)[-1]: n.description for n in items}
    if not descriptions.get("quarterly.ppt", "").startswith("Converted\nResult: "):
        problems.append("the converted row reads %r" % descriptions)
    if not descriptions.get("damaged.ppt", "").startswith("Failed: "):
        problems.append("the failed row reads %r" % descriptions)
    # A row's one action opens its menu.
    for item in items:
        if actions(item) != ["ShowMenu"]:
            problems.append("a row offers actions: %r" % actions(item))
    converted = [n for n in items if n.name.endswith("/quarterly.ppt")]
    if problems or not converted:
        pyatspi.Registry.stop()
        return False
    converted[0].queryAction().doAction(0)
    state["menu"] = True
    return True


listen_and_end(step, window, problems, "heard:", [text for role, text in heard if role == "progress bar"], "values:", values)
