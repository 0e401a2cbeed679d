#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program on a private X server ends as its exit commands do when it is asked to by a signal:
# SIGTERM (a logout under systemd) after a tweak level was set during the session, with the tweak window
# still open, writes that level and ends with code 0; SIGHUP and SIGINT end it the same way and write the
# settings.
set -euo pipefail

if [ -z "${QUORIZER_E2E_XVFB:-}" ]; then
    exec env QUORIZER_E2E_XVFB=1 bash "$(dirname "$0")/support/with-xvfb.sh" bash "$0" "$@"
fi

quorizer=$(realpath "$1")
work=$(mktemp -d)
pid=""
cleanup() {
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
    exit 1
}

source "$(dirname "$0")/support/common.sh"
use_private_folders
cd "$work/cwd"
store=$XDG_CONFIG_HOME/Quorizer/Quorizer.conf

window=""
find_window() {
    kill -0 "$pid" 2>/dev/null || fail "the program ended before its window showed"
    window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | awk 'NR == 1')
    [ -n "$window" ]
}
start() {
    "$quorizer" >"$work/quorizer.log" 2>&1 &
    pid=$!
    waitfor find_window '^Quorizer $' || fail "no visible window titled \"Quorizer \" appeared"
}
# Sends the signal and waits for the end; the exit code goes to $code.
code=""
ended_by() {
    kill "-$1" "$pid"
    ended() { ! kill -0 "$pid" 2>/dev/null; }
    waitfor ended || fail "SIG$1 did not end the program"
    code=0
    wait "$pid" || code=$?
    pid=""
}

# SIGTERM after the tweak level was set to +5 in the tweak window, which is still open.
start
main=$window
xdotool windowfocus --sync "$main"
xdotool key --clearmodifiers alt+t
waitfor find_window '^Tweak$' || fail "Alt+T did not open the tweak window"
tweak=$window
xdotool windowfocus --sync "$tweak"
# The slider has the focus: End moves it to +5, then the window's "&Tweak" button takes it, and the
# notice about rebooting is confirmed.
xdotool key --clearmodifiers End
xdotool key --clearmodifiers alt+t
notice() { find_window '^Quorizer$' || find_window '^Information$'; }
waitfor notice || fail "the tweak window showed no notice: the level was not taken"
xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers Return
notice_gone() { ! xdotool search --onlyvisible --name '^(Quorizer|Information)$' >/dev/null 2>&1; }
waitfor notice_gone || fail "the notice did not close"
ended_by TERM
[ "$code" -eq 0 ] || fail "SIGTERM ended the program with code $code"
grep -q '^Tweak=5$' "$store" || fail "the tweak level set during the session was lost: $(cat "$store")"

# SIGHUP and SIGINT: the settings are written on the way out.
for signal in HUP INT; do
    start
    rm -f "$store"
    ended_by "$signal"
    [ "$code" -eq 0 ] || fail "SIG$signal ended the program with code $code"
    [ -f "$store" ] || fail "SIG$signal: no settings were written at the end"
    grep -q '^Tweak=5$' "$store" || fail "SIG$signal: the settings lack the tweak level: $(cat "$store")"
done

echo "ending on signals: ok"
