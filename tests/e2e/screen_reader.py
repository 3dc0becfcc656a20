# Starts the viewer with a file on the accessibility bus and checks what AT-SPI tells of it: the
# frame named by its title, the images as selectable items that the focus follows, the menu items
# without their key text (the keys as key bindings), Properties as a dialog of labels, the Open
# dialog's lists and buttons. Exit 77 when the accessibility bus cannot be reached.
import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

viewer_path, icon = sys.argv[1], sys.argv[2]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
    return condition


def wait_for(what, probe, timeout=10):
    deadline = time.time() + timeout
    while time.time() < deadline:
        value = probe()
        if value:
            return value
        time.sleep(0.1)
    failures.append("timed out waiting for " + what)
    return None


def children(acc):
    return [c for c in (acc.get_child_at_index(i) for i in range(acc.get_child_count())) if c]


def find_all(acc, pred, depth=12):
    found = []
    if pred(acc):
        found.append(acc)
    if depth > 0:
        for child in children(acc):
            found.extend(find_all(child, pred, depth - 1))
    return found


def role(acc):
    return acc.get_role_name()


def states(acc):
    return {s.value_nick for s in acc.get_state_set().get_states()}


def application():
    desktop = Atspi.get_desktop(0)
    for app in children(desktop):
        if app.get_name() == "tarvelo":
            return app
    return None


def key(*keys):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], check=False)


def dialogs(app):
    return [w for w in children(app) if role(w) == "dialog"]


env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
viewer = subprocess.Popen([viewer_path, icon], env=env)
try:
    try:
        Atspi.get_desktop(0).get_child_count()
    except Exception as error:  # no accessibility bus
        print("SKIPPED: AT-SPI cannot start:", error)
        sys.exit(77)
    app = wait_for("the viewer on the accessibility bus", application, 20)
    if not app:
        print("FAILED:", *failures, sep="\n  ")
        sys.exit(1)

    frame = wait_for("the main frame", lambda: next((w for w in children(app) if role(w) == "frame"), None))
    check(frame.get_name() == "Tarvelo - tarvelo.ico [OS/2 2.x format]", "frame named " + repr(frame.get_name()))

    area = wait_for("the image area", lambda: next(iter(find_all(frame, lambda a: role(a) == "list")), None))
    items = [c for c in children(area) if role(c) == "list item"]
    check(area.get_name() == "Images", "image area named " + repr(area.get_name()))
    check(
        [i.get_name() for i in items]
        == [
            "Image 1 of 3, colour icon, 64 by 64, 16 colours",
            "Image 2 of 3, colour icon, 32 by 32, 16 colours",
            "Image 3 of 3, colour icon, 40 by 40, 16 colours",
        ],
        "image names " + repr([i.get_name() for i in items]),
    )
    if check(len(items) == 3, "three images"):
        check({"selected", "focused"} <= states(items[0]), "the first image selected and focused")
        key("Right")
        wait_for("the selection to move on", lambda: {"selected", "focused"} <= states(items[1]))
        check("selected" not in states(items[0]), "the first image no longer selected")

    menu_items = find_all(frame, lambda a: role(a) == "menu item")
    names = [m.get_name() for m in menu_items]
    check("Open..." in names and "Next File" in names, "menu item names " + repr(names))
    check(not [n for n in names if "\t" in n], "no menu item name holds its key text")
    open_item = next((m for m in menu_items if m.get_name() == "Open..."), None)
    if open_item:
        bindings = [open_item.get_key_binding(i) for i in range(open_item.get_n_actions())]
        check(any("Ctrl+O" in b for b in bindings), "Open...'s key binding " + repr(bindings))

    key("alt+Return")
    properties = wait_for("the Properties dialog", lambda: next(iter(dialogs(app)), None))
    if properties:
        labels = [a.get_name() for a in find_all(properties, lambda a: role(a) == "label")]
        check("colour icon" in labels and "32 x 32" in labels, "Properties labels " + repr(labels))
        key("Escape")
        wait_for("Properties to close", lambda: not dialogs(app))

    key("ctrl+o")
    opened = wait_for("the Open dialog", lambda: next(iter(dialogs(app)), None))
    if opened:
        check(opened.get_name() == "Open Icon/Pointer", "Open dialog named " + repr(opened.get_name()))
        lists = find_all(opened, lambda a: role(a) == "list")
        entries = [[c.get_name() for c in children(lst)] for lst in lists]
        check(any("tarvelo.ico" in e for e in entries), "the file list holds tarvelo.ico: " + repr(entries))
        buttons = [b.get_name() for b in find_all(opened, lambda a: role(a) == "push button")]
        check("Open" in buttons and "Cancel" in buttons, "Open dialog buttons " + repr(buttons))
        labels = [a.get_name() for a in find_all(opened, lambda a: role(a) == "label")]
        check("Current path:" in labels, "Open dialog labels " + repr(labels))
        key("Escape")
        wait_for("the Open dialog to close", lambda: not dialogs(app))
finally:
    viewer.terminate()
    viewer.wait(10)

if failures:
    print("FAILED:", *failures, sep="\n  ")
    sys.exit(1)
print("PASSED")
