#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program on a real Wayland compositor: weston, shown through its X11 backend on a private X server
# so that it has a seat (keyboard focus, activation). The window's app id is the desktop entry's name,
# the fixed-size window tells the compositor so (equal minimum and maximum size) and refuses to be
# maximised, a minimised window comes back active when restored, and a second start brings the first
# instance's window forward.
set -euo pipefail

if [ -z "${QUORIZER_E2E_XVFB:-}" ]; then
    exec env QUORIZER_E2E_XVFB=1 bash "$(dirname "$0")/support/with-xvfb.sh" bash "$0" "$@"
fi

quorizer=$(realpath "$1")
children=$(realpath "$2")/tests/test_platform_widgets
work=$(mktemp -d)
source "$(dirname "$0")/support/common.sh"
trap stop_started EXIT

fail() {
    echo "FAIL: $*" >&2
    [ -f "$work/weston.log" ] && tail -n 5 "$work/weston.log" | sed 's/^/  weston: /' >&2
    exit 1
}

command -v weston >/dev/null || fail "weston is not installed (scripts/install-deps installs it)"
[ -e /usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqwayland-generic.so ] ||
    ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 ||
    fail "Qt's Wayland platform is not installed (qt6-wayland; scripts/install-deps installs it)"

use_private_folders
unset DBUS_SESSION_BUS_ADDRESS
export QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=quorizer-test
cd "$work/cwd"

weston --backend=x11-backend.so --use-pixman --no-config --socket="$WAYLAND_DISPLAY" --width=800 \
    --height=600 --idle-time=0 >"$work/weston.log" 2>&1 &
pids+=($!)
compositor_runs() { [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ]; }
waitfor compositor_runs || fail "weston did not start"

# 1. A window of fixed size, minimised through its title bar, comes back active; it is never maximised.
# Under the leak checker this one process is left out of it: a plugin that Qt unloads at its exit leaves
# an allocation the checker can name no library of (our code is linked into the program, never unloaded).
QUORIZER_CHILD_SCENARIO=wayland-restore ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
    timeout 120 "$children" >"$work/restore.out" 2>"$work/restore.err" ||
    fail "the restore scenario ended with code $?: $(cat "$work/restore.err")"
expected=$'shown active\nminimised inactive\nrestored active\nnot maximised'
[ "$(cat "$work/restore.out")" = "$expected" ] ||
    fail "restoring on Wayland: expected \"$expected\", got \"$(cat "$work/restore.out")\""

# 2. The program itself, with its requests to the compositor logged.
WAYLAND_DEBUG=1 "$quorizer" >"$work/quorizer.log" 2>&1 &
first=$!
pids+=($first)
toplevels() { grep -c -- '-> xdg_surface@[0-9]*\.get_toplevel' "$work/quorizer.log" || true; }
# The surface of the latest toplevel has the keyboard: the window is the active one.
focused() {
    local surface
    surface=$(grep -- '-> xdg_wm_base@[0-9]*\.get_xdg_surface' "$work/quorizer.log" | tail -n1 |
        sed -n 's/.*get_xdg_surface(new id xdg_surface@[0-9]*, \(wl_surface@[0-9]*\)).*/\1/p')
    [ -n "$surface" ] &&
        grep -q "enter([0-9]*, $surface," <<<"$(grep -E 'wl_keyboard@[0-9]+\.(enter|leave)' "$work/quorizer.log" | tail -n1)"
}
shown() { [ "$(toplevels)" -ge 1 ] && focused; }
waitfor shown || fail "the main window did not show active: $(grep -v '^\[' "$work/quorizer.log" | awk 'NR <= 10')"
grep -q 'set_app_id("com.quorizer.Quorizer")' "$work/quorizer.log" ||
    fail "the app id is not the desktop entry's: $(grep -o 'set_app_id([^)]*)' "$work/quorizer.log")"
min=$(grep -o 'set_min_size([0-9]*, [0-9]*)' "$work/quorizer.log" | tail -n1 | grep -o '[0-9]*, [0-9]*')
max=$(grep -o 'set_max_size([0-9]*, [0-9]*)' "$work/quorizer.log" | tail -n1 | grep -o '[0-9]*, [0-9]*')
[ -n "$min" ] && [ "$min" = "$max" ] || fail "the fixed-size window tells sizes $min to $max"

# 3. A second start ends with code 0 and the first instance's window is mapped afresh and active.
before=$(toplevels)
code=0
XDG_ACTIVATION_TOKEN=test-token WAYLAND_DEBUG=1 timeout 60 "$quorizer" >"$work/second.log" 2>&1 || code=$?
[ "$code" -eq 0 ] || fail "a second start ended with code $code: $(grep -v '^\[' "$work/second.log" | awk 'NR <= 10')"
grep -q 'get_toplevel' "$work/second.log" && fail "the second start made a window of its own"
again() { [ "$(toplevels)" -gt "$before" ] && focused; }
waitfor again || fail "after a second start the first window was not brought forward"
kill -0 "$first" 2>/dev/null || fail "the first instance ended"

echo "wayland: ok"
