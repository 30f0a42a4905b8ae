#!/usr/bin/python3
"""Reads a program's open dialogs from the accessibility bus.

usage: dialogs.py PID                 lists the dialogs of process PID
       dialogs.py PID --press NAME    clicks the button NAME in its dialog

Output: one item a line, fields separated by a tab, with backslash, line
feed and tab in texts written as \\\\, \\n and \\t:
  dialog ROLE            a showing dialog or alert of the program
  label TEXT             a label inside it, in tree order
  button NAME            a push button inside it, in tree order
A program not (yet) on the bus lists nothing. Exit status 0, 2 on wrong
usage, 3 when the button to press is not there.
"""

import sys
import warnings

warnings.simplefilter("ignore")

import gi  # noqa: E402

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

DIALOG_ROLES = {Atspi.Role.DIALOG, Atspi.Role.ALERT}


def escape(text):
    return text.replace("\\", "\\\\").replace("\n", "\\n").replace("\t", "\\t")


def text_of(node):
    text = node.get_text_iface()
    if text is not None:
        return text.get_text(0, text.get_character_count())
    return node.get_name() or ""


def descendants(node):
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def dialogs_of(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is None or app.get_process_id() != pid:
            continue
        for j in range(app.get_child_count()):
            window = app.get_child_at_index(j)
            if window is not None and window.get_role() in DIALOG_ROLES and showing(window):
                yield window


def main(argv):
    if len(argv) not in (2, 4) or (len(argv) == 4 and argv[2] != "--press"):
        print(__doc__, file=sys.stderr)
        return 2
    pid = int(argv[1])
    press = argv[3] if len(argv) == 4 else None
    Atspi.set_timeout(3000, 3000)
    for dialog in dialogs_of(pid):
        if press is None:
            print("dialog\t%s" % dialog.get_role_name())
        for node in descendants(dialog):
            role = node.get_role()
            if press is not None:
                if role == Atspi.Role.PUSH_BUTTON and node.get_name() == press:
                    node.get_action_iface().do_action(0)
                    return 0
            elif role == Atspi.Role.LABEL:
                print("label\t%s" % escape(text_of(node)))
            elif role == Atspi.Role.PUSH_BUTTON:
                print("button\t%s" % escape(node.get_name() or ""))
    return 3 if press is not None else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
