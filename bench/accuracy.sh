#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# quorizer-run over a test line of 150 ms and 500 Mbit/s (tests/netrig, as root), against what the bare
# line carries (eight curl downloads of byte ranges for 15 s), in five interleaved rounds (the line, then
# Automatic, then one connection); each ratio is the median of the rounds' with its spread:
#   accuracy.rtt150_500mbit       Automatic (eight connections, 15 s), 1 GB file: its rate / the line's
#   accuracy.rtt150_500mbit_one   one connection, 15 s: its rate / the line's
#   accuracy.rtt150_500mbit_line  what the bare line carried, Mbit/s (median)
#   accuracy.rtt150_500mbit_rating  Automatic's rating against the 500 Mbit/s plan, % (median)
# Prints a line saying why where the line cannot be made.
#   accuracy.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/netrig/netrig.sh"
work=$(mktemp -d)
cleanup() {
    rig_down
    rm -rf "$work"
}
trap cleanup EXIT

code=0
rig_up 150 500 2>"$work/rig.err" || code=$?
if [ "$code" -ne 0 ]; then
    echo "accuracy: skipped: $(sed 's/^SKIP: //' "$work/rig.err")"
    exit 0
fi
trap cleanup EXIT
rig_file big.bin 1G

mkdir -p "$work/site" "$work/config/Quorizer" "$work/home"
export HOME=$work/home XDG_CONFIG_HOME=$work/config
printf 'id,host,file,location,size,removed\na01,%s,big.bin,"Far away (1 GB)",1073741824,0\n' "$RIG_SERVER" \
    >"$work/sites.csv"
"$build/tools/quorizer-sites" build "$work/sites.csv" "$work/site/Quorizer.ste" >/dev/null
printf '%-30sa01\r\n' "Far group" >"$work/site/Quorizer.gop"
printf '[General]\nUseProxy=0\nProxyAddress=\nProxyPort=0\nGroup=Far group\nConnectSpeed=500000000\nAutoDetect=0\nTweak=0\n' \
    >"$work/config/Quorizer/Quorizer.conf"

measure() {
    rig_client env DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent "$build/quorizer-run" --dir "$work/site" \
        --format json "$@" >"$work/out.json"
    /usr/bin/python3 -c 'import json, sys; s = json.load(open(sys.argv[1]))["sites"][0]; print(s["rate_bps"] / 1e6, s["performance"])' "$work/out.json"
}

rounds=5
for _ in $(seq "$rounds"); do
    line=$(rig_bare_rate big.bin 8 15)
    read -r auto rating < <(measure)
    read -r one _ < <(measure --connections 1 --max-seconds 15)
    echo "$line $auto $one $rating"
done >"$work/rounds.txt"
/usr/bin/python3 - "$work/rounds.txt" <<'PY'
import statistics, sys
rows = [list(map(float, line.split())) for line in open(sys.argv[1]) if line.strip()]
def ratio(name, values):
    print(f"{name}: {statistics.median(values):.2f} x ({min(values):.2f}\u2013{max(values):.2f}, {len(values)} pairs)")
ratio("accuracy.rtt150_500mbit", [a / l for l, a, o, r in rows])
ratio("accuracy.rtt150_500mbit_one", [o / l for l, a, o, r in rows])
print(f"accuracy.rtt150_500mbit_line: {statistics.median(l for l, a, o, r in rows):.1f} Mbit/s")
print(f"accuracy.rtt150_500mbit_rating: {statistics.median(r for l, a, o, r in rows):.0f} %")
PY
