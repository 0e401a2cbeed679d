#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program on a private X server of 800 by 600 pixels whose top 40 pixels are a panel's (the
# desktop's work area, _NET_WORKAREA, is 800 by 560 below it), with a placement file asking for a
# report window of 2147483647 by 2147483647 pixels: the report window opens within the work area, not
# under the panel, and the size written back when it closes lies within the work area too.
set -euo pipefail

if [ -z "${QUORIZER_E2E_XVFB:-}" ]; then
    exec env QUORIZER_E2E_XVFB=1 bash "$(dirname "$0")/support/with-xvfb.sh" bash "$0" "$@"
fi

work=$(mktemp -d)
pid=""
spy=""
cleanup() {
    [ -n "$spy" ] && kill "$spy" 2>/dev/null
    if [ -n "$pid" ]; then
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    [ -f "$work/quorizer.log" ] && sed 's/^/  quorizer: /' "$work/quorizer.log" >&2
    [ -f "$placement" ] && sed 's/^/  placement: /' "$placement" >&2
    exit 1
}

source "$(dirname "$0")/support/common.sh"
use_private_folders
mkdir -p "$work/bin"
# A copy of the program, so that its placement file lies in the test's own folder.
cp "$1" "$work/bin/quorizer"
placement=$work/bin/quorizer.wqz
printf 'New Screen-File created: 1/1/24 - 9:00:00 AM\r\nQuorizer Report: L246 T128 W2147483647 H2147483647   XXX\r\n' \
    >"$placement"
cd "$work/cwd"
# The panel's strip, as a desktop announces it; Qt reads it as the screen's available area. A client
# stays connected meanwhile: the X server forgets the root's properties when its last client leaves.
xprop -root -spy _NET_WORKAREA >/dev/null 2>&1 &
spy=$!
work_area() {
    xprop -root -format _NET_WORKAREA 32c -set _NET_WORKAREA '0, 40, 800, 560' &&
        grep -q '= 0, 40, 800, 560$' <<<"$(xprop -root _NET_WORKAREA)"
}
waitfor work_area || fail "cannot set the work area"

window=""
find_window() {
    kill -0 "$pid" 2>/dev/null || fail "the program ended"
    window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | awk 'NR == 1')
    [ -n "$window" ]
}

"$work/bin/quorizer" >"$work/quorizer.log" 2>&1 &
pid=$!
waitfor find_window '^Quorizer $' || fail "no visible window titled \"Quorizer \" appeared"
main=$window
xdotool windowfocus --sync "$main"
xdotool key --clearmodifiers alt+r
waitfor find_window '^Quorizer Report$' || fail "Alt+R did not open the report window"
report=$window

# Within the work area of the 800 by 600 screen: its position and size as the X server has them.
geometry() {
    xwininfo -id "$report" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}'
}
within() {
    local x y w h
    read -r x y w h < <(geometry)
    [ "$x" -ge 0 ] && [ "$y" -ge 40 ] && [ "$w" -ge 1 ] && [ "$h" -ge 1 ] &&
        [ $((x + w)) -le 800 ] && [ $((y + h)) -le 600 ]
}
viewable() { grep -q 'Map State: IsViewable' <<<"$(xwininfo -id "$report")"; }
waitfor viewable || fail "the report window is not shown"
waitfor within || fail "the report window is not within the work area 0,40 800x560: $(geometry)"

# File, Close: the placement is written back.
xdotool windowfocus --sync "$report"
xdotool key --clearmodifiers alt+f
xdotool key --clearmodifiers c
closed() { ! xdotool search --onlyvisible --name '^Quorizer Report$' >/dev/null 2>&1; }
waitfor closed || fail "File, Close did not close the report window"
saved() { grep -q 'Quorizer Report: L-\?[0-9]* T-\?[0-9]* W[0-9]* H[0-9]*   XXX' "$placement" &&
    ! grep -q 'W2147483647' "$placement"; }
waitfor saved || fail "the placement was not written back"
read -r l t w h < <(sed -n 's/.*Quorizer Report: L\(-\?[0-9]*\) T\(-\?[0-9]*\) W\([0-9]*\) H\([0-9]*\)   XXX.*/\1 \2 \3 \4/p' \
    "$placement" | tail -n1)
[ "$l" -ge 0 ] && [ "$t" -ge 40 ] && [ $((l + w)) -le 800 ] && [ $((t + h)) -le 600 ] ||
    fail "the stored placement L$l T$t W$w H$h is not within the work area 0,40 800x560"

kill -TERM "$pid"
ended() { ! kill -0 "$pid" 2>/dev/null; }
waitfor ended || fail "the program did not end"
wait "$pid" || true
pid=""

echo "report placement on X11: ok"
