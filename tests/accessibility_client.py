#!/usr/bin/python3
# A real AT-SPI client (pyatspi, as screen readers use it) against the running
# program: every box has its name and says what labels it, "生成账号" is
# pressed through its action, the alert that ends the run is read, and the
# status line reads the final caption. Usage: accessibility_client.py PID
import sys
import time

import pyatspi

CEILING = 600  # seconds: only a fault waits this long


def await_value(what, find):
    """find() until it gives something, for at most CEILING seconds."""
    deadline = time.monotonic() + CEILING
    while time.monotonic() < deadline:
        found = find()
        if found:
            return found
        time.sleep(0.05)
    sys.exit(f"FAIL: {what}")


def descendants(node):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def the_program(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def named(app, role, name):
    for node in descendants(app):
        if node.getRoleName() == role and node.name == name:
            return node
    return None


def labelled_by(node):
    names = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(k).name for k in range(relation.getNTargets())]
    return sorted(names)


def press(node):
    action = node.queryAction()
    for k in range(action.nActions):
        if action.getName(k) in ("press", "Press", "click"):
            action.doAction(k)
            return
    action.doAction(0)


passed, failed = 0, 0


def check(what, ok):
    global passed, failed
    print(("ok - " if ok else "not ok - ") + what)
    if ok:
        passed += 1
    else:
        failed += 1


pid = int(sys.argv[1])
app = await_value("the program never showed on the accessibility bus", lambda: the_program(pid))
await_value("the window's controls never showed", lambda: named(app, "push button", "生成账号"))

# Each box: its role and name, and the caption that labels it.
for name, labels in [
    ("账号列表", []),
    ("字母数量", ["账号格式："]),
    ("汉字数量", ["账号格式："]),
    ("数字数量", ["账号格式："]),
    ("生成数量", ["生成数量："]),
    ("邮箱域名", ["生成邮箱"]),
]:
    box = named(app, "text", name)
    check(f"a text box named {name}", box is not None)
    if box is not None:
        check(f"{name} is labelled by {labels} ({labelled_by(box)})", labelled_by(box) == labels)

# The run, started as a screen reader's user starts it.
status = next((n for n in descendants(app) if n.getRoleName() == "status bar"), None)
check("the status line is a status bar", status is not None)
press(named(app, "push button", "生成账号"))
alert = await_value(
    "no alert at the end of the run",
    lambda: next((n for n in descendants(app) if n.getRoleName() == "alert"), None),
)
texts = [n.name for n in descendants(alert)] + [alert.name, alert.description]
check("the alert reads 账号生成完毕！", "账号生成完毕！" in texts)
if status is not None:
    check("the status line reads the final caption", status.name == "  账号生成完毕！")
ok_button = next((n for n in descendants(alert) if n.getRoleName() == "push button"), None)
check("the alert has a button", ok_button is not None)
if ok_button is not None:
    press(ok_button)
    await_value(
        "the alert stayed",
        lambda: all(n.getRoleName() != "alert" for n in descendants(app)) or None,
    )

print(f"{passed} passed, {failed} failed")
sys.exit(1 if failed else 0)
