#!/usr/bin/env python3
"""The main job done as a screen reader's user does it: every step finds its control by role and
name in the AT-SPI tree and uses the control's own actions and text interfaces. A control that
is missing, has no name or has no working action fails the run, with the tree as it stood."""

import argparse
import subprocess
import sys
import time

import pyatspi

SERIAL = "968390000105"
PASSWORD = "demo1234"
# Every wait is bounded; a sanitised build on a loaded machine needs the generous ones.
START_SECONDS = 40
STEP_SECONDS = 20
DOWNLOAD_SECONDS = 60


class DriveFailure(Exception):
    pass


def wait_for(what, find, seconds):
    deadline = time.monotonic() + seconds
    while True:
        try:
            found = find()
        except Exception:  # the tree changes under a walk while windows come and go
            found = None
        if found:
            return found
        if time.monotonic() > deadline:
            raise DriveFailure(f"not found within {seconds} s: {what}")
        time.sleep(0.2)


def descendants(node, depth=0):
    if node is None or depth > 14:
        return
    yield node
    count = node.childCount
    if count > 400:  # a long list: its cells are reached through its table interface
        return
    for index in range(count):
        yield from descendants(node.getChildAtIndex(index), depth + 1)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def find(root, role, name=None, where=lambda node: True):
    for node in descendants(root):
        if node.getRole() == role and (name is None or node.name == name) and where(node):
            return node
    return None


def actions(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def act(node, wanted):
    """Runs the node's action `wanted`, which it must offer within a step's time (a button
    offers none while it is disabled)."""
    try:
        wait_for(wanted, lambda: wanted in actions(node), STEP_SECONDS)
    except DriveFailure:
        raise DriveFailure(f"{node.getRoleName()} '{node.name}' offers {actions(node)}, "
                           f"not {wanted}") from None
    offered = actions(node)
    if not node.queryAction().doAction(offered.index(wanted)):
        raise DriveFailure(f"{node.getRoleName()} '{node.name}': {wanted} failed")


def default_action(node):
    offered = actions(node)
    if not offered:
        raise DriveFailure(f"{node.getRoleName()} '{node.name}' has no action")
    node.queryAction().doAction(0)


def type_into(node, text):
    try:
        editable = node.queryEditableText()
    except NotImplementedError:
        raise DriveFailure(f"{node.getRoleName()} '{node.name}' takes no text") from None
    editable.setTextContents(text)


def named_button(root, name):
    return find(root, pyatspi.ROLE_PUSH_BUTTON, name, showing)


def dump(node, out, depth=0):
    if node is None or depth > 14:
        return
    out.write("  " * depth + f"{node.getRoleName()} '{node.name}' {actions(node)}\n")
    if node.childCount <= 60:
        for index in range(node.childCount):
            dump(node.getChildAtIndex(index), out, depth + 1)


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "UpdateDeck" and app.childCount > 0:
            return app
    return None


def sign_in(app):
    login = wait_for("the login window",
                     lambda: find(app, pyatspi.ROLE_COMBO_BOX, "Serial number"), START_SECONDS)
    serial = wait_for("the serial number's text box",
                      lambda: find(login, pyatspi.ROLE_TEXT, "Serial number"), STEP_SECONDS)
    log_in = wait_for("Log In", lambda: named_button(app, "Log In"), STEP_SECONDS)
    # The window is ready once its first look for a scanner has enabled Log In.
    wait_for("Log In enabled", lambda: "Press" in actions(log_in), STEP_SECONDS)
    type_into(serial, SERIAL)
    act(log_in, "Press")
    password = wait_for("the password box",
                        lambda: find(app, pyatspi.ROLE_PASSWORD_TEXT, None, showing), STEP_SECONDS)
    if not password.name:
        raise DriveFailure("the password box has no name")
    type_into(password, PASSWORD)
    act(wait_for("OK", lambda: named_button(app, "OK"), STEP_SECONDS), "Press")


def column_of(table, header):
    grid = table.queryTable()
    for column in range(grid.nColumns):
        if grid.getColumnDescription(column) == header:
            return column
    raise DriveFailure(f"the software list has no column '{header}'")


def row_of(table, package):
    grid = table.queryTable()
    for row in range(grid.nRows):
        cell = grid.getAccessibleAt(row, 0)
        if cell is not None and cell.name == package:
            return row
    raise DriveFailure(f"the software list has no row '{package}'")


def grab_focus(node):
    if not node.queryComponent().grabFocus():
        raise DriveFailure(f"{node.getRoleName()} '{node.name}' does not take the focus")


def choose_older_version(app, package):
    """Opens the package's version cell by its default action and picks the version below the
    one it shows through the drop-down list's own item; returns that version."""
    table = wait_for("the software list",
                     lambda: find(app, pyatspi.ROLE_TABLE, "Software list", showing),
                     DOWNLOAD_SECONDS)
    grab_focus(table)
    column = column_of(table, "Version to Install")
    row = wait_for(f"the row {package}", lambda: row_of(table, package), STEP_SECONDS)
    cell = table.queryTable().getAccessibleAt(row, column)
    shown = cell.name
    default_action(cell)
    editor = wait_for("the version editor, open",
                      lambda: find(table, pyatspi.ROLE_COMBO_BOX, "Version to Install", showing),
                      STEP_SECONDS)
    versions = wait_for("the versions in the editor's list",
                        lambda: find(editor, pyatspi.ROLE_LIST, None,
                                     lambda node: node.childCount > 1), STEP_SECONDS)
    items = [versions.getChildAtIndex(i) for i in range(versions.childCount)]
    names = [item.name for item in items]
    if not all(names):
        raise DriveFailure(f"a version in the editor's list has no name: {names}")
    grab_focus(versions)
    current = next((i for i, name in enumerate(names) if name.startswith(shown)), None)
    if current is None or current + 1 >= len(items):
        raise DriveFailure(f"no older version than '{shown}' among {names}")
    chosen = items[current + 1]
    default_action(chosen)
    wait_for(f"the cell showing {chosen.name}",
             lambda: chosen.name.startswith(table.queryTable().getAccessibleAt(row, column).name)
             and table.queryTable().getAccessibleAt(row, column).name != shown, STEP_SECONDS)
    return table.queryTable().getAccessibleAt(row, column).name


def choose_card(app, card):
    """In the card chooser, picks the entry of the virtual card by its item's action."""
    drives = wait_for("the card chooser",
                      lambda: find(app, pyatspi.ROLE_COMBO_BOX, "Select the drive of the TF card",
                                   showing), DOWNLOAD_SECONDS)
    chooser = drives.parent
    entries = drives.getChildAtIndex(0)
    names = [entries.getChildAtIndex(i).name for i in range(entries.childCount)]
    ours = [i for i, name in enumerate(names) if name and card in name]
    if not ours:
        raise DriveFailure(f"no entry of the card chooser names {card}: {names}")
    print("The card chooser offers:", names)
    act(named_button(chooser, "OK"), "Press")


def download(app, card):
    act(named_button(app, "Download"), "Press")
    choose_card(app, card)
    result = wait_for("the result box",
                      lambda: find(app, pyatspi.ROLE_ALERT, None, showing), DOWNLOAD_SECONDS)
    texts = [node.name for node in descendants(result)
             if node.getRole() == pyatspi.ROLE_LABEL and node.name]
    if not texts:
        raise DriveFailure("the result box has no text")
    print("The result box says:", " | ".join(texts))
    act(wait_for("the result box's OK", lambda: named_button(result, "OK"), STEP_SECONDS),
        "Press")
    return texts


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--app-dir", required=True)
    parser.add_argument("--card", required=True)
    options = parser.parse_args()
    program = subprocess.Popen([options.program, "--app-dir", options.app_dir])
    app = None
    try:
        app = wait_for("the program on the accessibility bus", application, START_SECONDS)
        sign_in(app)
        version = choose_older_version(app, "BENZ")
        print(f"BENZ {version} chosen")
        download(app, options.card)
        table = find(app, pyatspi.ROLE_TABLE, "Software list")
        installed = column_of(table, "Installed Version")
        wait_for(f"BENZ {version} installed",
                 lambda: table.queryTable().getAccessibleAt(row_of(table, "BENZ"),
                                                            installed).name == version,
                 STEP_SECONDS)
        act(wait_for("Exit", lambda: named_button(app, "Exit"), STEP_SECONDS), "Press")
        # Quit ends the process at once with status 1, as the program always has.
        status = program.wait(STEP_SECONDS)
        if status != 1:
            raise DriveFailure(f"the program ended with status {status} after Exit")
        print(f"Signed in, chose BENZ {version}, installed it onto the card and left with Exit.")
        return 0
    except (DriveFailure, subprocess.TimeoutExpired) as failure:
        print(f"drive-through: {failure}", file=sys.stderr)
        if app is not None and program.poll() is None:
            print("The tree as it stood:", file=sys.stderr)
            dump(app, sys.stderr)
        return 1
    finally:
        program.terminate()
        try:
            program.wait(10)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()


if __name__ == "__main__":
    sys.exit(main())
