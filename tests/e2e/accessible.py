#!/usr/bin/env python3
"""What a screen reader reads of a program's windows, over the accessibility bus (AT-SPI).

accessible.py windows PID   prints each showing window of the process as "ROLE<tab>NAME", then its
                            labels' texts, each on a line of its own as "<tab>label<tab>TEXT" (a line
                            break in a text is printed as \\n). Exit 1 when the process is not on the
                            bus.
accessible.py tree PID      prints every object of the process's windows as a screen reader's walk
                            meets it, showing or not: "ROLE<tab>NAME<tab>KEY BINDING<tab>TEXT", one a
                            line. Exit 1 when the process is not on the bus.
accessible.py listen        listens to the events a screen reader listens to, and on each one reads
                            the object it is about (name, role, states, text), as a screen reader
                            does; prints "event TYPE" for each. Runs until stopped.
"""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def children(accessible):
    for index in range(accessible.get_child_count()):
        child = accessible.get_child_at_index(index)
        if child is not None:
            yield child


def showing(accessible):
    return accessible.get_state_set().contains(Atspi.StateType.SHOWING)


def labels(accessible, depth=0):
    # Message boxes and dialogs are shallow; the bound keeps a broken tree from running away.
    if depth > 12:
        return
    for child in children(accessible):
        if child.get_role() == Atspi.Role.LABEL and showing(child):
            yield child.get_name() or ""
        yield from labels(child, depth + 1)


def application(pid):
    desktop = Atspi.get_desktop(0)
    for app in children(desktop):
        try:
            if app.get_process_id() == pid:
                return app
        except gi.repository.GLib.Error:
            continue  # a program that left the bus while it was listed
    return None


def windows(pid):
    app = application(pid)
    if app is None:
        return 1
    # What the program says now, not what an earlier event left in the library's cache.
    app.set_cache_mask(Atspi.Cache.NONE)
    app.clear_cache()
    for window in children(app):
        if not showing(window):
            continue
        print(f"{window.get_role_name()}\t{window.get_name() or ''}")
        for text in labels(window):
            print("\tlabel\t" + text.replace("\n", "\\n"))
    return 0


def tree(pid):
    app = application(pid)
    if app is None:
        return 1
    app.set_cache_mask(Atspi.Cache.NONE)
    app.clear_cache()

    def walk(accessible, depth):
        if depth > 12:
            return
        interfaces = accessible.get_interfaces()
        keys = ""
        if "Action" in interfaces and Atspi.Action.get_n_actions(accessible) > 0:
            keys = Atspi.Action.get_key_binding(accessible, 0) or ""
        text = ""
        if "Text" in interfaces:
            text = Atspi.Text.get_text(accessible, 0, Atspi.Text.get_character_count(accessible)) or ""
        print("\t".join([accessible.get_role_name(), accessible.get_name() or "", keys, text.replace("\n", "\\n")]))
        for child in children(accessible):
            walk(child, depth + 1)

    for window in children(app):
        walk(window, 0)
    return 0


def read(accessible):
    accessible.get_name()
    accessible.get_description()
    accessible.get_role_name()
    accessible.get_state_set()
    interfaces = accessible.get_interfaces()
    if "Text" in interfaces:
        Atspi.Text.get_text(accessible, 0, Atspi.Text.get_character_count(accessible))
    if "Action" in interfaces:
        for index in range(Atspi.Action.get_n_actions(accessible)):
            Atspi.Action.get_localized_name(accessible, index)
            Atspi.Action.get_key_binding(accessible, index)


def listen():
    def heard(event):
        print(f"event {event.type}", flush=True)
        try:
            read(event.source)
            parent = event.source.get_parent()
            if parent is not None:
                read(parent)
        except gi.repository.GLib.Error:
            pass  # an object that went away meanwhile

    listener = Atspi.EventListener.new(heard)
    for kind in ("focus:", "window:", "object:state-changed", "object:property-change", "object:children-changed",
                 "object:text-changed", "object:text-caret-moved", "object:visible-data-changed"):
        listener.register(kind)
    Atspi.event_main()
    return 0


def main(argv):
    if len(argv) == 3 and argv[1] == "windows":
        return windows(int(argv[2]))
    if len(argv) == 3 and argv[1] == "tree":
        return tree(int(argv[2]))
    if len(argv) == 2 and argv[1] == "listen":
        return listen()
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
