#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# quorizer-run over a test line with real delay (150 ms round trip, 200 Mbit/s; tests/netrig): one
# connection is held back by the round trip, Automatic (eight connections for 15 s) reaches at least
# 1.15 times as much and at least 85 % of what the bare line carries in the same minute (so a loaded
# machine, which slows both alike, cannot fail it), and rates no more than 115 % of the line's
# nominal rate, over 15 s and ten round trips; a far site that rates poorly over one connection is
# named as far away. Skips (77)
# where network namespaces cannot be made.
set -euo pipefail

build=$(realpath "$2")
source=$(realpath "$3")
source "$source/tests/netrig/netrig.sh"

work=$(mktemp -d)
cleanup() {
    rig_down
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

code=0
rig_up 150 200 || code=$?
[ "$code" -eq 0 ] || exit "$code"
trap cleanup EXIT # rig_up set its own
rig_file far.bin 1G

source "$source/tests/e2e/support/common.sh"
use_private_folders
site=$work/cwd
printf 'id,host,file,location,size,removed\na01,%s,far.bin,"Far away (1 GB)",1073741824,0\n' "$RIG_SERVER" \
    >"$work/sites.csv"
"$build/tools/quorizer-sites" build "$work/sites.csv" "$site/Quorizer.ste" >/dev/null
printf '%-30sa01\r\n' "Far group" >"$site/Quorizer.gop"
store() {
    mkdir -p "$XDG_CONFIG_HOME/Quorizer"
    printf '[General]\nUseProxy=0\nProxyAddress=\nProxyPort=0\nGroup=Far group\nConnectSpeed=%s\nAutoDetect=0\nTweak=0\n' \
        "$1" >"$XDG_CONFIG_HOME/Quorizer/Quorizer.conf"
}
measure() {
    rig_client env DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent "$build/quorizer-run" --dir "$site" \
        --format json "$@" >"$work/out.json" 2>"$work/err.txt" || fail "quorizer-run $*: $(cat "$work/err.txt")"
    cat "$work/out.json"
}
field() { # JSON on stdin, a Python expression of d (the document) and s (its first site)
    /usr/bin/python3 -c 'import json, sys; d = json.load(sys.stdin); s = d["sites"][0]; print('"$1"')'
}

store 200000000
bare_rate=$(rig_bare_rate far.bin 8 15)
auto=$(measure)
one=$(measure --connections 1)
auto_rate=$(field 's["rate_bps"] / 1e6' <<<"$auto")
one_rate=$(field 's["rate_bps"] / 1e6' <<<"$one")
auto_percent=$(field 's["performance"]' <<<"$auto")
echo "150 ms, 200 Mbit/s: bare line $bare_rate Mbit/s, Automatic $auto_rate Mbit/s ($auto_percent %, $(field 's["connections"]' <<<"$auto") connections), one $one_rate Mbit/s"
[ "$(field 's["connections"], s["ranged"]' <<<"$auto")" = "8 True" ] || fail "Automatic did not use eight ranged connections: $auto"
[ "$(field 's["connections"], s["ranged"]' <<<"$one")" = "1 False" ] || fail "one connection: $one"
/usr/bin/python3 -c "import sys; sys.exit(0 if $auto_rate >= 1.15 * $one_rate else 1)" ||
    fail "Automatic ($auto_rate Mbit/s) is not 1.15 times one connection ($one_rate Mbit/s)"
/usr/bin/python3 -c "import sys; sys.exit(0 if $auto_rate >= 0.85 * $bare_rate else 1)" ||
    fail "Automatic ($auto_rate Mbit/s) reached less than 85 % of the bare line ($bare_rate Mbit/s)"
[ "$auto_percent" -le 115 ] || fail "Automatic rated $auto_percent % of the line"
# The 15 s bound counts from the first byte and grows by ten round trips, to whole seconds (17 s here),
# and the rating counts those whole seconds. A round trip of about 150 ms puts the bound on a half
# second, so either whole second beside it is right.
[ "$(field 'abs(s["seconds"] - round(s["seconds"])) < 0.3 and abs(round(s["seconds"]) - (15 + 10 * (s["timing"]["connect"] - s["timing"]["dns"]))) <= 0.51' <<<"$auto")" = True ] ||
    fail "Automatic's seconds are not 15 s and ten round trips: $auto"

# The same site over one connection, measured against a 500 Mbit/s plan: far away, not a poor line.
store 500000000
short=$(measure --connections 1 --max-seconds 5)
[ "$(field 's["performance"] < 50' <<<"$short")" = True ] || fail "one connection rated 50 % or more: $short"
warnings=$(field '"\n".join(d.get("warnings", []))' <<<"$short")
grep -Eq '^Site a01 is far away \(round trip 1[45][0-9] ms\): distance limits one download more than your line does\.$' <<<"$warnings" ||
    fail "no distance warning: $short"
echo "PASS"
