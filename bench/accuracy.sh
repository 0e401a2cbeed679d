#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# quorizer-run over test lines (tests/netrig, as root), against what the bare line carries (eight curl
# downloads of byte ranges), in five interleaved rounds each; each ratio is the median of the rounds'
# with its spread:
#   accuracy.rtt150_500mbit       150 ms, 500 Mbit/s, 1 GB file: Automatic (eight connections, 15 s)
#                                 rate / the line's (curl for 15 s)
#   accuracy.rtt150_500mbit_one   one connection, 15 s: its rate / the line's
#   accuracy.rtt150_500mbit_line  what the bare line carried, Mbit/s (median)
#   accuracy.rtt150_500mbit_rating  Automatic's rating against the 500 Mbit/s plan, % (median)
#   accuracy.bias_15s             150 ms, Automatic: the shown percent minus the exact one (the bytes
#                                 over the exact seconds against the plan), points (median)
#   accuracy.bias_15s_time        the same before the percent is truncated to a whole one: what the
#                                 counting of seconds alone adds, points (median)
#   accuracy.rtt600_20mbit        600 ms, 20 Mbit/s, 100 MB file, --speed 20000000: Automatic's rate
#                                 / the line's steady rate (eight curl downloads between their 15th
#                                 and 45th second)
#   accuracy.rtt600_20mbit_seconds  the seconds Automatic rated there (median)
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

# The sites file and settings of a one-site group on the line: NAME SIZE SPEED.
site_setup() {
    mkdir -p "$work/site" "$work/config/Quorizer" "$work/home"
    printf 'id,host,file,location,size,removed\na01,%s,%s,"Far away",%s,0\n' "$RIG_SERVER" "$1" "$2" \
        >"$work/sites.csv"
    "$build/tools/quorizer-sites" build "$work/sites.csv" "$work/site/Quorizer.ste" >/dev/null
    printf '%-30sa01\r\n' "Far group" >"$work/site/Quorizer.gop"
    printf '[General]\nUseProxy=0\nProxyAddress=\nProxyPort=0\nGroup=Far group\nConnectSpeed=%s\nAutoDetect=0\nTweak=0\n' \
        "$3" >"$work/config/Quorizer/Quorizer.conf"
}

# Rate in Mbit/s, rating, seconds rated and the exact percent (bytes x 8 over the exact seconds
# against the plan, and the same over the whole seconds of the rating).
measure() {
    rig_client env DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent "$build/quorizer-run" --dir "$work/site" \
        --format json "$@" >"$work/out.json"
    /usr/bin/python3 - "$work/out.json" <<'PY'
import json, sys
doc = json.load(open(sys.argv[1]))
s = doc["sites"][0]
speed = doc["connect_speed"]
exact = s["bytes"] * 8 / s["seconds"] / speed * 100
ms = round(s["seconds"] * 1000)
whole = max(1, ms // 1000 + (1 if ms % 1000 > 300 else 0))
print(s["rate_bps"] / 1e6, s["performance"], whole, exact, s["bytes"] * 8 / whole / speed * 100)
PY
}

# The bytes eight curl downloads of byte ranges of /NAME bring in SECONDS, summed.
bare_bytes() {
    local name=$1 seconds=$2 i size
    size=$(stat -c %s "$RIG_DIR/files/$name")
    local share=$((size / 8))
    for i in $(seq 0 7); do
        rig_client curl -s -o /dev/null --max-time "$seconds" -w '%{size_download}\n' \
            -r "$((i * share))-$(((i + 1) * share - 1))" "http://$RIG_SERVER/$name" >"$work/bytes.$i" &
    done
    wait
    cat "$work"/bytes.* | awk '{ b += $1 } END { printf "%d\n", b }'
}

# The line's steady rate in Mbit/s: what eight downloads bring between their 15th and 45th second,
# past TCP's ramp-up.
steady_rate() {
    local early late
    early=$(bare_bytes "$1" 15)
    late=$(bare_bytes "$1" 45)
    awk -v e="$early" -v l="$late" 'BEGIN { printf "%.2f\n", (l - e) * 8 / 30 / 1e6 }'
}

down_line() {
    rig_down
    rm -rf "$work/site" "$work/config" "$work/home"
}

export HOME=$work/home XDG_CONFIG_HOME=$work/config
code=0
rig_up 150 500 2>"$work/rig.err" || code=$?
if [ "$code" -ne 0 ]; then
    echo "accuracy: skipped: $(sed 's/^SKIP: //' "$work/rig.err")"
    exit 0
fi
trap cleanup EXIT
rig_file big.bin 1G
site_setup big.bin 1073741824 500000000

rounds=5
for _ in $(seq "$rounds"); do
    line=$(rig_bare_rate big.bin 8 15)
    read -r auto rating _ exact untruncated < <(measure)
    read -r one _ < <(measure --connections 1 --max-seconds 15)
    echo "$line $auto $one $rating $exact $untruncated"
done >"$work/rounds150.txt"
down_line

rig_up 600 20 2>"$work/rig.err"
trap cleanup EXIT
rig_file file100.bin 100000000
rig_file line.bin 1G
site_setup file100.bin 100000000 20000000
for _ in $(seq "$rounds"); do
    line=$(steady_rate line.bin)
    read -r auto _ seconds _ < <(measure --speed 20000000)
    echo "$line $auto $seconds"
done >"$work/rounds600.txt"

/usr/bin/python3 - "$work/rounds150.txt" "$work/rounds600.txt" <<'PY'
import statistics, sys
rows = [list(map(float, line.split())) for line in open(sys.argv[1]) if line.strip()]
far = [list(map(float, line.split())) for line in open(sys.argv[2]) if line.strip()]
def ratio(name, values):
    print(f"{name}: {statistics.median(values):.2f} x ({min(values):.2f}\u2013{max(values):.2f}, {len(values)} pairs)")
def points(name, values):
    print(f"{name}: {statistics.median(values):+.2f} points ({min(values):+.2f}\u2013{max(values):+.2f}, {len(values)} runs)")
ratio("accuracy.rtt150_500mbit", [r[1] / r[0] for r in rows])
ratio("accuracy.rtt150_500mbit_one", [r[2] / r[0] for r in rows])
print(f"accuracy.rtt150_500mbit_line: {statistics.median(r[0] for r in rows):.1f} Mbit/s")
print(f"accuracy.rtt150_500mbit_rating: {statistics.median(r[3] for r in rows):.0f} %")
points("accuracy.bias_15s", [r[3] - r[4] for r in rows])
points("accuracy.bias_15s_time", [r[5] - r[4] for r in rows])
ratio("accuracy.rtt600_20mbit", [r[1] / r[0] for r in far])
print(f"accuracy.rtt600_20mbit_seconds: {statistics.median(r[2] for r in far):.0f} s")
PY
