#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A second start brings the running instance's window forward and ends with code 0, showing no window
# of its own: the first window minimised, hidden in a tray (trayer), behind another program's window,
# or with a modal window open. The real program under a window manager (openbox) on a private X server.
set -euo pipefail

if [ -z "${QUORIZER_E2E_XVFB:-}" ]; then
    exec env QUORIZER_E2E_XVFB=1 bash "$(dirname "$0")/support/with-xvfb.sh" bash "$0" "$@"
fi

quorizer=$(realpath "$1")
work=$(mktemp -d)
source "$(dirname "$0")/support/common.sh"
trap stop_started EXIT

fail() {
    echo "FAIL: $*" >&2
    [ -f "$work/quorizer.log" ] && sed 's/^/  quorizer: /' "$work/quorizer.log" >&2
    exit 1
}

command -v openbox >/dev/null || fail "openbox is not installed (scripts/install-deps installs it)"
command -v trayer >/dev/null || fail "trayer is not installed (scripts/install-deps installs it)"

use_private_folders
# No session bus: the only notification area is the X11 tray.
unset DBUS_SESSION_BUS_ADDRESS
cd "$work/cwd"

start_openbox
start_quorizer

alive() { kill -0 "$quorizer_pid" 2>/dev/null || fail "the program ended"; }
viewable() { grep -q 'Map State: IsViewable' <<<"$(xwininfo -id "$1" 2>/dev/null)"; }
iconic() { alive; ! viewable "$window" && grep -q 'window state: Iconic' <<<"$(xprop -id "$window" WM_STATE)"; }
withdrawn() { alive; ! viewable "$window" && ! grep -q 'window state: Iconic' <<<"$(xprop -id "$window" WM_STATE)"; }
active_window() { xprop -root _NET_ACTIVE_WINDOW | awk '{ print $NF }'; }
# The window manager's active window is this one.
is_active() { alive; viewable "$1" && [ "$(( $(active_window) ))" -eq "$1" ]; }
altf4() {
    timeout 20 xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
    xdotool key --clearmodifiers alt+F4
}
# Windows titled exactly "Quorizer ", hidden ones and those inside the window manager's frames too.
titled() { xdotool search --name '^Quorizer $' 2>/dev/null | wc -l; }

# A second start: it ends with code 0 and shows no window of its own.
second_start() {
    local code=0
    timeout 60 "$quorizer" >"$work/second.log" 2>&1 || code=$?
    [ "$code" -eq 0 ] || fail "a second start ended with code $code: $(cat "$work/second.log")"
    [ "$(titled)" -eq 1 ] || fail "a second start made a window of its own"
}

waitfor is_active "$window" || fail "the window is not active after the start"

# 1. Minimised (no notification area yet, so the title bar's minimise keeps it iconic).
timeout 20 xdotool windowminimize --sync "$window" >/dev/null 2>&1 || xdotool windowminimize "$window"
waitfor iconic || fail "the window could not be minimised"
second_start
waitfor is_active "$window" || fail "after a second start the minimised window is not shown and active"

# 2. Behind another program's window, which has the focus.
xmessage -title "Other" -geometry 400x300+0+0 other program &
pids+=($!)
other=""
find_other() { other=$(xdotool search --onlyvisible --name '^Other$' 2>/dev/null | awk 'NR == 1'); [ -n "$other" ]; }
waitfor find_other || fail "the other program's window did not appear"
timeout 20 xdotool windowactivate --sync "$other" >/dev/null 2>&1 || true
waitfor is_active "$other" || fail "the other program's window did not take the focus"
second_start
waitfor is_active "$window" || fail "after a second start the window behind another is not active"

# 3. Hidden in a tray.
trayer --edge bottom --align right --widthtype pixel --width 120 --heighttype pixel --height 26 \
    >"$work/trayer.log" 2>&1 &
pids+=($!)
panel() { xwininfo -root -tree | awk '/"panel": \("panel" "trayer"\)/ && !seen { print $1; seen = 1 }'; }
docked() {
    local p
    p=$(panel)
    [ -n "$p" ] && grep -q '("quorizer" "quorizer")' <<<"$(xwininfo -tree -id "$p")"
}
waitfor docked || fail "the icon did not dock in the tray"
altf4
waitfor withdrawn || fail "with the icon in the tray Alt+F4 did not hide the window"
second_start
waitfor is_active "$window" || fail "after a second start the window hidden in the tray is not shown and active"

# 4. With a modal window open (the about box, Alt+H then A), hidden in the tray: the modal window comes
# forward, above the main window.
timeout 20 xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
xdotool key --clearmodifiers alt+h
sleep 0.3
xdotool key --clearmodifiers a
about=""
find_about() { about=$(xdotool search --onlyvisible --name '^About' 2>/dev/null | awk 'NR == 1'); [ -n "$about" ]; }
waitfor find_about || fail "the about box did not open"
xdotool windowminimize "$window" >/dev/null 2>&1 || true
waitfor withdrawn || fail "minimising with the about box open did not hide the window"
second_start
waitfor is_active "$about" || fail "after a second start the open about box is not active"
viewable "$window" || fail "after a second start the main window under the about box is not shown"

echo "second start on X11: ok"
