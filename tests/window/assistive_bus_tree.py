"""What the accessibility bus checks look up in the tree of accessible objects, as a screen
reader walks it."""
import pyatspi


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
