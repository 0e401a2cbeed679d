#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command on a private X server of its own: with-xvfb.sh COMMAND [ARGS...]. Xvfb picks a free
# display number itself (-displayfd), so end-to-end scripts started side by side never race for the
# same number, as parallel `xvfb-run -a` calls can.
set -euo pipefail

dir=$(mktemp -d)
Xvfb -displayfd 3 -nolisten tcp -screen 0 800x600x24 3>"$dir/display" 2>"$dir/xvfb.log" &
server=$!
cleanup() {
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    rm -rf "$dir"
}
trap cleanup EXIT

for _ in $(seq 600); do
    [ -s "$dir/display" ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
done
if [ ! -s "$dir/display" ]; then
    echo "Xvfb did not start: $(cat "$dir/xvfb.log")" >&2
    exit 1
fi
export DISPLAY=":$(head -n1 "$dir/display")"
unset XAUTHORITY
"$@"
