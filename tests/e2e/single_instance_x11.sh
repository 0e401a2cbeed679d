#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# On X11 the program ends at once, showing nothing, when a top-level window titled exactly "Quorizer "
# exists, whichever program it belongs to; a title without the blank does not stop it.
# Runs on a private Xvfb, in a temporary working folder with private user folders.
set -euo pipefail

quorizer=$1
work=$(mktemp -d)
pids=()
cleanup() {
    # The X server goes last, so that its clients do not see it vanish.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        [ "$i" -eq 0 ] || wait "${pids[i]}" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

mkdir -p "$work/config" "$work/data" "$work/cache" "$work/runtime" "$work/cwd"
chmod 700 "$work/runtime"
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/runtime
cd "$work/cwd"

Xvfb -displayfd 3 -nolisten tcp -screen 0 800x600x24 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 300); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"
export QT_QPA_PLATFORM=xcb

# How many top-level windows carry exactly this title.
titled() {
    xwininfo -root -children | grep -cF "\"$1\":" || true
}

wait_for_title() {
    for _ in $(seq 300); do
        [ "$(titled "$1")" -ge 1 ] && return 0
        sleep 0.1
    done
    fail "no window titled \"$1\" appeared"
}

# Another program's window without the blank does not stop the program.
xmessage -title "Quorizer" other &
pids+=($!)
wait_for_title "Quorizer"
"$quorizer" 2>"$work/first.log" &
first=$!
pids+=($first)
wait_for_title "Quorizer "
kill -0 "$first" 2>/dev/null || fail "the first instance ended: $(cat "$work/first.log")"

# A second start ends at once with code 0 and makes no window of its own; the first goes on (and comes
# forward, which second_start.sh checks under a window manager).
code=0
timeout 60 "$quorizer" 2>"$work/second.log" || code=$?
[ "$code" -eq 0 ] || fail "a second start ended with code $code: $(cat "$work/second.log")"
[ "$(titled "Quorizer ")" -eq 1 ] || fail "the second start showed a window"
kill -0 "$first" 2>/dev/null || fail "the first instance ended when a second one started"

kill "$first"
wait "$first" 2>/dev/null || true

# Another program's window titled exactly "Quorizer " stops it too.
xmessage -title "Quorizer " other &
pids+=($!)
wait_for_title "Quorizer "
code=0
timeout 60 "$quorizer" 2>"$work/third.log" || code=$?
[ "$code" -eq 0 ] || fail "a start beside another program's \"Quorizer \" window ended with code $code"
[ "$(titled "Quorizer ")" -eq 1 ] || fail "a start beside another program's \"Quorizer \" window showed one"

echo "single instance on X11: ok"
