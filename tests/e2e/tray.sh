#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program under a window manager (openbox) on a private X server, started while the desktop
# has no notification area: Alt+F4 minimises the window. Then a tray (trayer) starts: the icon docks in
# it, Alt+F4 hides the window into it, and a double-click on the icon brings the window back. When the
# tray goes away again, Alt+F4 minimises once more.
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
viewable() { alive; grep -q 'Map State: IsViewable' <<<"$(xwininfo -id "$window")"; }
# Minimised: unmapped by the window manager, with the ICCCM state Iconic.
iconic() { alive; ! viewable && grep -q 'window state: Iconic' <<<"$(xprop -id "$window" WM_STATE)"; }
# Hidden: unmapped and withdrawn, with no iconic state.
withdrawn() { alive; ! viewable && ! grep -q 'window state: Iconic' <<<"$(xprop -id "$window" WM_STATE)"; }
altf4() {
    xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
    xdotool key --clearmodifiers alt+F4
}
# The tray's panel window, and the program's icon window embedded under it.
panel() { xwininfo -root -tree | awk '/"panel": \("panel" "trayer"\)/ && !seen { print $1; seen = 1 }'; }
icon=""
docked() {
    local p
    p=$(panel)
    [ -n "$p" ] || return 1
    icon=$(xwininfo -tree -id "$p" | awk '/\("quorizer" "quorizer"\)/ && !seen { print $1; seen = 1 }')
    [ -n "$icon" ]
}

# 1. No notification area: Alt+F4 minimises, as there would be no way back from hiding.
waitfor viewable || fail "the window is not shown"
altf4
waitfor iconic || fail "without a tray Alt+F4 did not minimise the window"
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || xdotool windowmap "$window"
waitfor viewable || fail "the minimised window could not be brought back"

# 2. A tray appears after the program: the icon docks in it.
trayer --edge bottom --align right --widthtype pixel --width 120 --heighttype pixel --height 26 \
    >"$work/trayer.log" 2>&1 &
trayer_pid=$!
pids+=($trayer_pid)
waitfor docked || fail "the icon never docked in the tray that started after the program"

# Alt+F4 now hides the window into the tray, and the program runs on.
altf4
waitfor withdrawn || fail "with the icon in the tray Alt+F4 did not hide the window"

# A double-click on the icon brings it back.
read -r ix iy iw ih < <(xwininfo -id "$icon" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}')
xdotool mousemove --sync $((ix + iw / 2)) $((iy + ih / 2)) click --repeat 2 --delay 80 1
waitfor viewable || fail "a double-click on the tray icon did not bring the window back"

# 3. The tray goes away: the icon is no longer shown, so Alt+F4 minimises again.
kill "$trayer_pid"
wait "$trayer_pid" 2>/dev/null || true
tray_gone() { [ -z "$(panel)" ]; }
waitfor tray_gone || fail "trayer did not go"
# The program asks the desktop afresh when the window is to be hidden.
altf4
waitfor iconic || fail "after the tray went away Alt+F4 did not minimise the window"

echo "tray on X11: ok"
