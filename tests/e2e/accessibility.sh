#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program as a screen reader sees it: a private session bus with its own AT-SPI bus on a
# private X server, the program with accessibility on, and support/atspi_walk.py walking the main
# window, the configuration dialog's two pages, the tweak dialog and the report through pyatspi.
set -euo pipefail

if [ -z "${QUORIZER_E2E_XVFB:-}" ]; then
    exec env QUORIZER_E2E_XVFB=1 bash "$(dirname "$0")/support/with-xvfb.sh" bash "$0" "$@"
fi

quorizer=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
program="" bus_pid="" launcher="" server=""
cleanup() {
    [ -n "$server" ] && { kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; }
    [ -n "$program" ] && { kill "$program" 2>/dev/null || true; wait "$program" 2>/dev/null || true; }
    # The launcher's process group holds the accessibility bus and its registry.
    [ -n "$launcher" ] && { kill -- "-$launcher" 2>/dev/null || true; wait "$launcher" 2>/dev/null || true; }
    [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

source "$here/support/common.sh"
use_private_folders
cd "$work/cwd"

# Two runs in the log, so that the report has rows and the chart has something to sum up.
printf '"36892.604167", "12", "Direct Connection", "56000", "85", "a01", "Default Group                 ", "80", "0"\r\n' >Quorizer.log
printf '"36893.604167", "9", "Direct Connection", "56000", "60", "a01", "Default Group                 ", "60", "0"\r\n' >>Quorizer.log

# One download site on a server of the test's own, for a run whose end a screen reader must hear.
mkdir -p "$work/www"
head -c 4096 /dev/zero >"$work/www/test.bin"
/usr/bin/python3 -c '
import functools, http.server, sys
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
open(sys.argv[2], "w").write(str(server.server_address[1]))
server.serve_forever()
' "$work/www" "$work/port" >"$work/server.log" 2>&1 &
server=$!
waitfor test -s "$work/port" || { echo "FAIL: the test server did not start" >&2; exit 1; }
/usr/bin/python3 -c '
import struct, sys
def short(text, capacity):
    data = text.encode("latin-1")
    return bytes([len(data)]) + data + bytes(capacity - len(data))
record = bytes([1, 0]) + short("127.0.0.1:" + sys.argv[1], 150) + short("test.bin", 50) \
    + short("Loopback", 100) + short("a01", 10) + struct.pack("<i", 4096)
assert len(record) == 320
open("Quorizer.ste", "wb").write(record)
open("Quorizer.gop", "wb").write(b"Default Group".ljust(30) + b"a01\r\n")
' "$(cat "$work/port")"

dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$work/bus.address" 4>"$work/bus.pid"
bus_pid=$(cat "$work/bus.pid")
export DBUS_SESSION_BUS_ADDRESS=$(cat "$work/bus.address")
setsid /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/launcher.log" 2>&1 &
launcher=$!
waitfor dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null 2>&1 || { echo "FAIL: no AT-SPI bus: $(cat "$work/launcher.log")" >&2; exit 1; }

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 "$quorizer" >"$work/program.log" 2>&1 &
program=$!

code=0
timeout 240 /usr/bin/python3 "$here/support/atspi_walk.py" || code=$?
if [ "$code" -ne 0 ]; then
    sed 's/^/  program: /' "$work/program.log" >&2
    exit 1
fi
