#!/usr/bin/python3
"""The program as a screen reader's tools see it, over AT-SPI2 (run inside a private D-Bus session).

accessibility_check.py QUINDLE

With accessibility switched off the program must not appear on the
accessibility bus and must work as usual. Switched on, it must register as
"quindle" and show its dialog: the Close button, the label, the slider switch
as one toggle button labelled by the label, check box 2; the switch's action
turns it on and opens the alert "Variable 1 = 1", whose OK action closes it;
Tab from Close gives the switch the focus (a focus event for it). When the
accessibility bus goes away, the program goes on and ends as usual. Every wait
has a deadline. The accessibility bus launcher (and the settings service it
starts) are stopped by process id at the end.
"""

import os
import signal
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

QUINDLE = sys.argv[1]
TIMEOUT = 10.0
failures = []
helper_pids = []


def fail(message):
    raise AssertionError(message)


def pump():
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def wait_until(condition, what, timeout=TIMEOUT):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        pump()
        try:
            value = condition()
        except Exception:  # an object that went away meanwhile: look again
            value = None
        if value:
            return value
        time.sleep(0.02)
    fail(f"timed out waiting for {what}")


def dbus_send(*args):
    return subprocess.run(["dbus-send", "--session", "--print-reply", *args],
                          capture_output=True, text=True, timeout=TIMEOUT)


def set_accessibility(on):
    result = dbus_send("--dest=org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties.Set",
                       "string:org.a11y.Status", "string:IsEnabled", f"variant:boolean:{'true' if on else 'false'}")
    if result.returncode != 0:
        fail(f"cannot switch accessibility: {result.stderr}")
    for name in ("org.a11y.Bus", "ca.desrt.dconf"):
        reply = dbus_send("--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                          "org.freedesktop.DBus.GetConnectionUnixProcessID", f"string:{name}")
        if reply.returncode == 0:
            pid = int(reply.stdout.split()[-1])
            if pid not in helper_pids:
                helper_pids.append(pid)


def find_app():
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is not None and app.name == "quindle":
            return app
    return None


def children(accessible):
    return [accessible.getChildAtIndex(i) for i in range(accessible.childCount)]


def states(accessible):
    return set(accessible.getState().getStates())


def start_program():
    return subprocess.Popen([QUINDLE], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)


def program_window():
    found = subprocess.run(["xdotool", "search", "--name", "^Caption$"], capture_output=True, text=True)
    return found.stdout.split()[0] if found.stdout.split() else None


def key(window, name):
    # Without a window manager the keyboard follows the pointer; the server
    # takes the move before the key. (--sync would wait for ever when the
    # pointer is already there.)
    subprocess.run(["xdotool", "mousemove", "--window", window, "1", "1", "key", name], check=True, timeout=TIMEOUT)


def expect_exit(program, what):
    try:
        status = program.wait(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        fail(f"the program did not end after {what}")
    if status != 0:
        fail(f"the program ended with {status} after {what}: {program.stdout.read().decode(errors='replace')}")


def check_switched_off():
    set_accessibility(False)
    program = start_program()
    try:
        window = wait_until(program_window, "the window with accessibility off")
        # Give a bridge that should not exist the time to register anyway.
        deadline = time.monotonic() + 1.0
        while time.monotonic() < deadline:
            pump()
            if find_app() is not None:
                fail("with accessibility off the program registered on the accessibility bus")
            time.sleep(0.05)
        key(window, "Escape")
        expect_exit(program, "Escape with accessibility off")
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()


def check_dialog(app):
    if app.getRole() != pyatspi.ROLE_APPLICATION:
        fail(f"the application's role is {app.getRoleName()}")
    if not app.toolkitName or not app.toolkitVersion:
        fail("the application has no toolkit name or version")
    dialog = wait_until(lambda: app.childCount == 1 and app.getChildAtIndex(0), "the dialog")
    if dialog.name != "Caption" or dialog.getRole() != pyatspi.ROLE_DIALOG:
        fail(f"the frame is {dialog.getRoleName()} {dialog.name!r}, not the dialog 'Caption'")
    if pyatspi.STATE_ACTIVE not in states(dialog):
        fail("the dialog is not active")
    controls = children(dialog)
    shown = [(c.getRoleName(), c.name) for c in controls]
    expected = [("push button", "Close"), ("label", "Variable Number 1"),
                ("toggle button", "Variable Number 1"), ("check box", " Variable Number 2")]
    if shown != expected:
        fail(f"the dialog's children are {shown}, not {expected}")
    close, label, switch, box = controls
    roles = [c.getRole() for c in controls]
    if roles != [pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_LABEL, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX]:
        fail(f"the role numbers are {roles}")
    if pyatspi.STATE_CHECKED in states(switch) or pyatspi.STATE_FOCUSABLE not in states(switch):
        fail(f"the switch starts as {sorted(states(switch))}, not unchecked and focusable")
    labelled_by = [r.getTarget(0) for r in switch.getRelationSet()
                   if r.getRelationType() == pyatspi.RELATION_LABELLED_BY]
    if len(labelled_by) != 1 or labelled_by[0] != label:
        fail("the switch is not labelled by the label before it")
    for control in (close, switch, box):
        action = control.queryAction()
        if action.nActions != 1 or action.getName(0) != "click":
            fail(f"{control.name!r} does not have the one action 'click'")
    if label.queryText().getText(0, -1) != "Variable Number 1":
        fail("the label's text is wrong")
    # Component: the switch lies inside the dialog on the screen, and the
    # dialog finds it at its centre.
    outer = dialog.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    inner = switch.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    if inner.width <= 0 or not (outer.x <= inner.x and inner.x + inner.width <= outer.x + outer.width
                                and outer.y <= inner.y and inner.y + inner.height <= outer.y + outer.height):
        fail(f"the switch's extents {inner} are not inside the dialog's {outer}")
    at = dialog.queryComponent().getAccessibleAtPoint(inner.x + inner.width // 2, inner.y + inner.height // 2,
                                                      pyatspi.DESKTOP_COORDS)
    if at != switch:
        fail("the dialog does not find the switch at the switch's centre")
    return dialog, close, switch


def check_switch_and_alert(app, switch):
    started = time.monotonic()
    if not switch.queryAction().doAction(0):
        fail("the switch refused its action")
    if time.monotonic() - started > 2.0:
        fail("the switch's action kept the caller waiting")
    wait_until(lambda: pyatspi.STATE_CHECKED in states(switch), "the switch to be checked")
    alert = wait_until(lambda: app.childCount == 2 and app.getChildAtIndex(1), "the alert")
    if alert.getRole() != pyatspi.ROLE_ALERT or alert.name != "Variable 1 = 1":
        fail(f"the message box is {alert.getRoleName()} {alert.name!r}")
    shown = [(c.getRoleName(), c.name) for c in children(alert)]
    if shown != [("label", "Variable 1 = 1"), ("push button", "OK")]:
        fail(f"the alert holds {shown}")
    ok = alert.getChildAtIndex(1)
    if not {pyatspi.STATE_IS_DEFAULT, pyatspi.STATE_FOCUSED} <= states(ok):
        fail("OK is not the focused default button")
    if not ok.queryAction().doAction(0):
        fail("OK refused its action")
    wait_until(lambda: app.childCount == 1, "the alert to go")


def check_tab_focus(window, close, switch):
    focused = []

    def on_focus(event):
        if event.detail1 == 1:
            focused.append(event.source)

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    try:
        if not close.queryComponent().grabFocus():
            fail("Close did not take the focus")
        wait_until(lambda: pyatspi.STATE_FOCUSED in states(close), "the focus on Close")
        key(window, "Tab")
        wait_until(lambda: switch in focused, "a focus event for the switch after Tab from Close")
    finally:
        pyatspi.Registry.deregisterEventListener(on_focus, "object:state-changed:focused")


def check_switched_on():
    set_accessibility(True)
    program = start_program()
    try:
        app = wait_until(find_app, "the application 'quindle' on the accessibility bus")
        dialog, close, switch = check_dialog(app)
        check_switch_and_alert(app, switch)
        window = wait_until(program_window, "the program window")
        try:
            check_tab_focus(window, close, switch)
        except AssertionError as error:
            failures.append(str(error))  # reported at the end; the program still has to close
        if not close.queryAction().doAction(0):
            fail("Close refused its action")
        expect_exit(program, "Close's action")
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()


def cpu_seconds(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def check_bus_goes_away():
    """The accessibility bus ends under a running program: the program goes on."""
    program = start_program()
    try:
        wait_until(find_app, "the application on the accessibility bus again")
        window = wait_until(program_window, "the program window")
        if not helper_pids:
            fail("the accessibility bus launcher was not found")
        launcher = helper_pids[0]
        os.kill(launcher, signal.SIGTERM)  # it takes its bus down with it
        wait_until(lambda: not os.path.exists(f"/proc/{launcher}") or
                   open(f"/proc/{launcher}/stat").read().split()[2] == "Z", "the launcher to end")
        # A connection left behind on a dead socket would wake the loop at
        # every turn: the program must be idle, not spinning.
        before = cpu_seconds(program.pid)
        time.sleep(1.0)
        if cpu_seconds(program.pid) - before > 0.5:
            fail("the program spins once the accessibility bus has gone")
        if program.poll() is not None:
            fail(f"the program ended with the accessibility bus: {program.stdout.read().decode(errors='replace')}")
        key(window, "Escape")
        expect_exit(program, "Escape once the accessibility bus had gone")
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()


def stop_helpers():
    for pid in helper_pids:
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            continue
    deadline = time.monotonic() + 5
    for pid in helper_pids:
        while time.monotonic() < deadline:
            try:
                os.kill(pid, 0)
            except ProcessLookupError:
                break
            time.sleep(0.05)


def main():
    started = time.monotonic()
    try:
        check_switched_off()
        check_switched_on()
        check_bus_goes_away()
    except AssertionError as error:
        failures.append(str(error))
    finally:
        stop_helpers()
    print(f"accessibility_check: took {time.monotonic() - started:.1f} s")
    for failure in failures:
        print(f"accessibility_check: FAILED: {failure}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
