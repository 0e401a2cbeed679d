#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Walks the running program's windows as a screen reader sees them, through AT-SPI.

Opens the configuration dialog (Ctrl+,) on both its pages, the tweak dialog (Alt+T) and the report
(Alt+R) on its list and chart pages from the keyboard, and fails on any control a user acts on that has
no name, or is named by an ID (a site ID such as "a01", a control's object name, blanks padding).
Also asks for what each window must expose: named pictures, the report's headings and rows, the
chart's summary; and, after a run started with Alt+Q, the focus on Quorize saying the result.
"""
import os
import re
import subprocess
import sys
import time

import pyatspi

ACTED_ON = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY,
    pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_SLIDER, pyatspi.ROLE_LIST_ITEM,
    pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_RADIO_MENU_ITEM, pyatspi.ROLE_MENU,
    pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_IMAGE,
}
SITE_ID = re.compile(r"^a\d\d$")
OBJECT_NAME = re.compile(r"^(btn|lbl|lnl|cmb|chk|edit|bar|img|item|lst|pnl|tab|page|Image|Label|Panel)[A-Z0-9]")

faults = []


def fault(where, text):
    faults.append(f"{where}: {text}")


def app():
    desktop = pyatspi.Registry.getDesktop(0)
    for _ in range(300):
        for i in range(desktop.childCount):
            child = desktop.getChildAtIndex(i)
            if child is not None and child.name == "quorizer":
                return child
        time.sleep(0.1)
    sys.exit("FAIL: the program did not show up on the accessibility bus")


def nodes(acc):
    """Every accessible below acc, depth first."""
    stack = [acc]
    while stack:
        node = stack.pop()
        if node is None:
            continue
        yield node
        try:
            stack.extend(reversed([node.getChildAtIndex(i) for i in range(node.childCount)]))
        except Exception:  # a child that went away while walking
            pass


def window(application, title, timeout=30):
    for _ in range(timeout * 10):
        for i in range(application.childCount):
            child = application.getChildAtIndex(i)
            if child is not None and child.name == title:
                return child
        time.sleep(0.1)
    fault(title, "the window did not open")
    return None


def gone(application, title):
    for _ in range(300):
        if all(application.getChildAtIndex(i) is None or application.getChildAtIndex(i).name != title
               for i in range(application.childCount)):
            return
        time.sleep(0.1)
    fault(title, "the window did not close")


def labelled_by(node):
    try:
        for relation in node.getRelationSet():
            if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY and relation.getNTargets() > 0:
                return relation.getTarget(0).name or ""
    except Exception:
        pass
    return ""


def spoken_name(node):
    """What a screen reader says a control is called: its name, or for a box whose name is its value
    (Qt's combo boxes on Linux), the label that names it."""
    if node.getRole() == pyatspi.ROLE_COMBO_BOX and labelled_by(node):
        return labelled_by(node).rstrip(":")
    return node.name or ""


def dump(top):
    for node in nodes(top):
        depth = 0
        parent = node.parent
        while parent is not None and parent != top and depth < 30:
            depth += 1
            parent = parent.parent
        print("  " * depth + f"[{node.getRoleName()}] {node.name!r} {node.description!r} {labelled_by(node)!r}")


def check(top, where):
    """Every control acted on has a real name; gives the nodes for further checks."""
    if os.environ.get("QUORIZER_ATSPI_DUMP"):
        dump(top)
    seen = []
    for node in nodes(top):
        role = node.getRole()
        seen.append(node)
        if role not in ACTED_ON:
            continue
        name = spoken_name(node)
        if node.getRole() == pyatspi.ROLE_COMBO_BOX and (node.name or "") != (node.name or "").strip():
            fault(where, f"combo box shows a padded value {node.name!r}")
        label = f"{node.getRoleName()} {name!r}"
        if not name.strip():
            fault(where, f"{node.getRoleName()} without a name (description {node.description!r})")
        elif SITE_ID.match(name.strip()) or OBJECT_NAME.match(name):
            fault(where, f"{label} is named by an ID")
        elif name != name.strip():
            fault(where, f"{label} is named with blanks around it")
    return seen


def named(seen, role, text):
    return [n for n in seen if n.getRole() == role and text in (n.name or "")]


def keys(*combo):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *combo], check=True)


def focus(title):
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{re.escape(title)}$"],
                         capture_output=True, text=True).stdout.split()
    if ids:
        subprocess.run(["xdotool", "windowfocus", "--sync", ids[-1]], check=False)


def main():
    application = app()
    main_window = window(application, "Quorizer ")
    if main_window is None:
        sys.exit("FAIL: no main window")
    time.sleep(0.5)
    seen = check(main_window, "main window")
    # The four pictures (the two of the panels not shown yet hold no picture, and are labels so far).
    pictures = [n.name for n in seen if n.getRole() in (pyatspi.ROLE_IMAGE, pyatspi.ROLE_LABEL)]
    for picture in ("The Quorizer dial at full speed", "The smiley riding the globe round the web"):
        if picture not in pictures:
            fault("main window", f"no picture named {picture!r}")
    if pictures.count("The smiley downloading") != 2:
        fault("main window", "the download and result panels' pictures are not named")
    for hint in ("Quorizer Web", "Home", "Disconnect", "Configure Quorizer", "Report", "About", "Help"):
        if not named(seen, pyatspi.ROLE_PUSH_BUTTON, hint):
            fault("main window", f"no tool button named {hint!r}")
    for item in ("Configure Quorizer...", "Disconnect", "Quorizer Web..."):
        if not named(seen, pyatspi.ROLE_MENU_ITEM, item):
            fault("main window", f"no menu item {item!r}")

    # The configuration dialog from the keyboard, both pages.
    focus("Quorizer ")
    keys("ctrl+comma")
    dialog = window(application, "Configuration")
    if dialog is not None:
        time.sleep(0.5)
        sites_page = check(dialog, "configuration, Download Sites")
        items = [n for n in sites_page if n.getRole() == pyatspi.ROLE_LIST_ITEM]
        if not items:
            fault("configuration", "the site list shows no items")
        groups = [n for n in sites_page if n.getRole() == pyatspi.ROLE_COMBO_BOX]
        if not any(spoken_name(n) == "Group" for n in groups):
            fault("configuration", f"no combo box named 'Group': {[spoken_name(n) for n in groups]}")
        focus("Configuration")
        keys("ctrl+Tab")
        time.sleep(0.5)
        connection_page = check(dialog, "configuration, Connection Details")
        for field in ("Connect speed", "Proxy address", "Proxy port"):
            if not [n for n in connection_page if spoken_name(n) == field and n.getRole() in ACTED_ON]:
                fault("configuration", f"no field named {field!r}")
        focus("Configuration")
        keys("Escape")
        gone(application, "Configuration")

    # The tweak dialog.
    focus("Quorizer ")
    keys("alt+t")
    tweak = window(application, "Tweak")
    if tweak is not None:
        time.sleep(0.5)
        seen = check(tweak, "tweak dialog")
        if not named(seen, pyatspi.ROLE_SLIDER, "Tweak level"):
            fault("tweak dialog", "no slider named 'Tweak level'")
        focus("Tweak")
        keys("Escape")
        gone(application, "Tweak")

    # The report, its list and its chart.
    focus("Quorizer ")
    keys("alt+r")
    report = window(application, "Quorizer Report")
    if report is not None:
        time.sleep(0.5)
        seen = check(report, "report, list")
        rows = [n for n in seen if n.getRole() in (pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TABLE_CELL)
                and "Performance: " in (n.name or "")]
        if len(rows) < 2:
            fault("report", f"the rows expose no texts ({len(rows)} named rows)")
        headings = {n.name for n in seen if n.getRole() in (pyatspi.ROLE_COLUMN_HEADER,
                                                             pyatspi.ROLE_TABLE_COLUMN_HEADER)}
        for column in ("Date", "Day", "Time", "Service", "Speed", "Performance", "Group", "Group %", "Tweak"):
            if column not in headings:
                fault("report", f"no heading {column!r} (headings {sorted(headings)})")
        if not named(seen, pyatspi.ROLE_MENU_ITEM, "Performance"):
            fault("report", "no Sort menu item for Performance")
        focus("Quorizer Report")
        keys("ctrl+Tab")
        summary = ""
        for _ in range(100):
            charts = [n for n in nodes(report) if n.name == "Performance Chart" and n.description]
            if charts:
                summary = charts[0].description
                break
            time.sleep(0.1)
        for word in ("group", "from", "latest", "average"):
            if word not in summary:
                fault("report, chart", f"the chart's summary lacks {word!r}: {summary!r}")
        check(report, "report, chart")
        focus("Quorizer Report")
        keys("Escape")
        gone(application, "Quorizer Report")

    # A run from the keyboard: when it ends, the focus is on Quorize, which says the result.
    focus("Quorizer ")
    keys("alt+q")
    said = ""
    for _ in range(600):
        buttons = [n for n in nodes(main_window) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON
                   and n.name == "Quorize"]
        if buttons and buttons[0].getState().contains(pyatspi.STATE_FOCUSED) \
                and buttons[0].description.startswith("Your connection performance is: "):
            said = buttons[0].description
            break
        time.sleep(0.1)
    if not said:
        fault("main window", "no focused Quorize button saying the result after a run")
    elif "too short for a reliable rating" not in said:
        fault("main window", f"the result does not say that its downloads were too short: {said!r}")
    results = [n for n in nodes(main_window) if (n.name or "").startswith("Your connection performance is: ")]
    if not results or results[0].description != said:
        fault("main window", "the result text does not carry the advice")

    for line in faults:
        print("FAIL:", line)
    if faults:
        sys.exit(1)
    print("accessible tree: ok")


if __name__ == "__main__":
    main()
