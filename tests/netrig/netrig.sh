# SPDX-License-Identifier: GPL-3.0-or-later
# A test line with real delay, sourced by the scripts that measure over it (as root):
#
#   server namespace --veth-- line namespace --veth-- client namespace
#                             [bridge: tap A]  vde_switch (hub) on tap A, wirefilter (delay, jitter,
#                             [bridge: tap B]  loss) between the switch and tap B
#
# with a tc tbf rate limit on the server's side and a sendfile server of byte ranges in the server
# namespace. No traffic leaves the three namespaces; rig_down (also on EXIT) ends every process in them
# by its id, deletes them and the folder.
#
#   rig_up RTT_MS RATE_MBIT [LOSS_PERCENT [JITTER_MS]]   then   rig_client CMD...   and   rig_down
# rig_up returns 77 (the "skipped" code) with a message on stderr where the line cannot be made.

RIG_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
RIG_ID=qz$$
RIG_SRV=$RIG_ID-srv
RIG_CLI=$RIG_ID-cli
RIG_LINE=$RIG_ID-line
RIG_DIR=""
RIG_SERVER=10.77.0.1:8080
RIG_SERVER_IP=10.77.0.1
RIG_CLIENT_IP=10.77.0.2

rig_skip() {
    echo "SKIP: no test line: $*" >&2
    return 77
}

rig_down() {
    local ns pid
    for ns in "$RIG_CLI" "$RIG_SRV" "$RIG_LINE"; do
        grep -qw "$ns" <<<"$(ip netns list 2>/dev/null)" || continue
        for pid in $(ip netns pids "$ns" 2>/dev/null); do
            kill -KILL "$pid" 2>/dev/null || true
        done
    done
    for ns in "$RIG_CLI" "$RIG_SRV" "$RIG_LINE"; do
        ip netns del "$ns" 2>/dev/null || true
    done
    if [ -n "$RIG_DIR" ]; then
        rm -rf "$RIG_DIR"
        RIG_DIR=""
    fi
}

rig_in() {
    local ns=$1
    shift
    ip netns exec "$ns" "$@"
}

rig_client() {
    ip netns exec "$RIG_CLI" "$@"
}

rig_up() {
    local rtt=$1 rate=$2 loss=${3:-0} jitter=${4:-0}
    [ "$(id -u)" -eq 0 ] || { rig_skip "network namespaces need root"; return 77; }
    local tool
    for tool in ip tc vde_switch wirefilter cc /usr/bin/python3 setsid; do
        command -v "$tool" >/dev/null || { rig_skip "$tool is missing (scripts/install-deps)"; return 77; }
    done
    [ -c /dev/net/tun ] || { rig_skip "no /dev/net/tun"; return 77; }
    if ! ip netns add "$RIG_LINE" 2>/dev/null; then
        rig_skip "cannot make network namespaces here"
        return 77
    fi
    trap rig_down EXIT
    # A signal ends the script through its EXIT trap too.
    trap 'exit 143' TERM INT HUP
    ip netns add "$RIG_SRV"
    ip netns add "$RIG_CLI"
    RIG_DIR=$(mktemp -d)
    mkdir -p "$RIG_DIR/files" "$RIG_DIR/switch"
    cc -shared -fPIC -O2 -o "$RIG_DIR/sockbuf.so" "$RIG_HERE/sockbuf_shim.c" -ldl

    ip link add s0 netns "$RIG_SRV" type veth peer name ls0 netns "$RIG_LINE"
    ip link add c0 netns "$RIG_CLI" type veth peer name lc0 netns "$RIG_LINE"
    # The switch's datagram queue: the default of 10 drops bursts.
    rig_in "$RIG_LINE" sysctl -q -w net.unix.max_dgram_qlen=2048
    rig_in "$RIG_LINE" ip link set lo up
    local side
    for side in a b; do
        rig_in "$RIG_LINE" ip tuntap add "tap$side" mode tap
        rig_in "$RIG_LINE" ip link set "tap$side" txqueuelen 20000 up
        rig_in "$RIG_LINE" ip link add "br$side" type bridge
        rig_in "$RIG_LINE" ip link set "br$side" up
        rig_in "$RIG_LINE" ip link set "tap$side" master "br$side"
    done
    rig_in "$RIG_LINE" ip link set ls0 master bra up
    rig_in "$RIG_LINE" ip link set lc0 master brb up

    rig_in "$RIG_SRV" ip link set lo up
    rig_in "$RIG_SRV" ip addr add "$RIG_SERVER_IP/24" dev s0
    rig_in "$RIG_SRV" ip link set s0 txqueuelen 20000 up
    rig_in "$RIG_CLI" ip link set lo up
    rig_in "$RIG_CLI" ip addr add "$RIG_CLIENT_IP/24" dev c0
    rig_in "$RIG_CLI" ip link set c0 txqueuelen 20000 up
    # Static neighbours: an ARP answer lost on the line would stall a connection for seconds.
    local srvmac climac
    srvmac=$(rig_in "$RIG_SRV" cat /sys/class/net/s0/address)
    climac=$(rig_in "$RIG_CLI" cat /sys/class/net/c0/address)
    rig_in "$RIG_SRV" ip neigh add "$RIG_CLIENT_IP" lladdr "$climac" dev s0 nud permanent
    rig_in "$RIG_CLI" ip neigh add "$RIG_SERVER_IP" lladdr "$srvmac" dev c0 nud permanent
    # The rate limit, on the way from the server.
    rig_in "$RIG_SRV" tc qdisc add dev s0 root tbf rate "${rate}mbit" burst 1mb latency "${RIG_TBF_LATENCY:-50ms}"

    # The delay line: half the round trip each way.
    local delay=$((rtt / 2))
    [ "$jitter" != 0 ] && delay="$delay+$jitter"
    rig_in "$RIG_LINE" env LD_PRELOAD="$RIG_DIR/sockbuf.so" vde_switch --daemon --hub --tap tapa \
        --sock "$RIG_DIR/switch" --pidfile "$RIG_DIR/switch.pid" </dev/null >"$RIG_DIR/switch.log" 2>&1
    local filter=(wirefilter -v "$RIG_DIR/switch:tap://tapb" -d "$delay")
    [ "$loss" != 0 ] && filter+=(-l "$loss")
    rig_in "$RIG_LINE" env LD_PRELOAD="$RIG_DIR/sockbuf.so" setsid -f sh -c 'sleep infinity | "$@"' sh \
        "${filter[@]}" </dev/null >"$RIG_DIR/wirefilter.log" 2>&1

    rig_in "$RIG_SRV" setsid -f /usr/bin/python3 "$RIG_HERE/range_server.py" "$RIG_SERVER_IP" 8080 \
        "$RIG_DIR/files" </dev/null >"$RIG_DIR/server.log" 2>&1
    local _
    for _ in $(seq 100); do
        grep -q listening "$RIG_DIR/server.log" 2>/dev/null &&
            rig_client curl -s -o /dev/null --max-time 5 "http://$RIG_SERVER/none" && return 0
        sleep 0.1
    done
    echo "the test line did not come up:" >&2
    cat "$RIG_DIR"/*.log >&2
    return 1
}

# A sparse file of SIZE bytes (e.g. 1G) served as /NAME.
rig_file() {
    truncate -s "$2" "$RIG_DIR/files/$1"
}

# What the bare line carries in Mbit/s: CONNECTIONS curl downloads of byte ranges of /NAME at once for
# SECONDS, each one's bytes over the time from its first byte to its last (as quorizer-run counts),
# summed.
rig_bare_rate() {
    local name=$1 connections=$2 seconds=$3 i
    local size
    size=$(stat -c %s "$RIG_DIR/files/$name")
    local share=$((size / connections))
    rm -f "$RIG_DIR"/curl.*
    for i in $(seq 0 $((connections - 1))); do
        rig_client curl -s -o /dev/null --max-time "$seconds" -w '%{size_download} %{time_starttransfer} %{time_total}\n' \
            -r "$((i * share))-$(((i + 1) * share - 1))" "http://$RIG_SERVER/$name" >"$RIG_DIR/curl.$i" &
    done
    wait
    cat "$RIG_DIR"/curl.* | awk '$3 > $2 { r += $1 * 8 / ($3 - $2) } END { printf "%.1f\n", r / 1e6 }'
}
