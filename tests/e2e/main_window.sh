#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program on a private X server (Xvfb): its window "Quorizer " appears at its fixed size, a
# second start ends at once with code 0 and makes no window of its own, and Esc in the window ends the
# program, which writes the seven settings on its way out.
# Runs in a temporary working folder with private user folders.
set -euo pipefail

if [ -z "${QUORIZER_E2E_XVFB:-}" ]; then
    exec env QUORIZER_E2E_XVFB=1 bash "$(dirname "$0")/support/with-xvfb.sh" bash "$0" "$@"
fi

quorizer=$(realpath "$1")
work=$(mktemp -d)
first=""
cleanup() {
    if [ -n "$first" ]; then
        kill "$first" 2>/dev/null || true
        wait "$first" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    [ -f "$work/first.log" ] && sed 's/^/  first: /' "$work/first.log" >&2
    exit 1
}

mkdir -p "$work/home" "$work/config" "$work/data" "$work/cache" "$work/runtime" "$work/cwd"
chmod 700 "$work/runtime"
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
export XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb
cd "$work/cwd"
store=$XDG_CONFIG_HOME/Quorizer/Quorizer.conf

titled() {
    xwininfo -root -children | grep -cF '"Quorizer ":' || true
}

"$quorizer" >"$work/first.log" 2>&1 &
first=$!
window=""
for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --name '^Quorizer $' 2>/dev/null | awk 'NR == 1' || true)
    [ -n "$window" ] && break
    kill -0 "$first" 2>/dev/null || fail "the program ended before its window showed"
    sleep 0.1
done
[ -n "$window" ] || fail "no visible window titled \"Quorizer \" appeared"
info=$(xwininfo -id "$window")
grep -q 'Map State: IsViewable' <<<"$info" || fail "the window is not shown"
grep -q 'Width: 365$' <<<"$info" || fail "the window is not 365 wide: $(grep Width <<<"$info")"
[ -f "$store" ] || fail "the first start created no settings store"

# A second start ends at once, with code 0, making no window of its own; the first goes on.
code=0
timeout 60 "$quorizer" >"$work/second.log" 2>&1 || code=$?
[ "$code" -eq 0 ] || fail "a second start ended with code $code: $(cat "$work/second.log")"
[ "$(titled)" -eq 1 ] || fail "the second start showed a window"
kill -0 "$first" 2>/dev/null || fail "the first instance ended when a second one started"

# The settings are written at the end: remove the store, then press Esc in the window.
rm -f "$store"
xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers Escape
code=0
for _ in $(seq 300); do
    kill -0 "$first" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$first" 2>/dev/null && fail "Esc did not end the program"
wait "$first" || code=$?
first=""
[ "$code" -eq 0 ] || fail "the program ended with code $code"

[ -f "$store" ] || fail "no settings were written at the end"
for name in UseProxy ProxyAddress ProxyPort Group ConnectSpeed AutoDetect Tweak; do
    grep -q "^$name=" "$store" || fail "the settings lack $name: $(cat "$store")"
done
grep -q '^ConnectSpeed=56000$' "$store" || fail "ConnectSpeed is not the default: $(cat "$store")"

echo "main window on X11: ok"
