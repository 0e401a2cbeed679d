# SPDX-License-Identifier: GPL-3.0-or-later
# What the end-to-end scripts share, sourced after they have made "$work".

# Polls "$@" every tenth of a second for up to a minute.
waitfor() {
    for _ in $(seq 600); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# Private home, configuration, data, cache and runtime folders under "$work", the xcb platform, and
# "$work/cwd" as the working folder.
use_private_folders() {
    mkdir -p "$work/home" "$work/config" "$work/data" "$work/cache" "$work/runtime" "$work/cwd"
    chmod 700 "$work/runtime"
    export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
    export XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb
}

# The processes a script starts go into pids; stop_started, its exit trap, stops them newest first and
# removes "$work".
pids=()
stop_started() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    rm -rf "$work"
}

# openbox on the private X server, waited for until it manages windows.
start_openbox() {
    openbox >"$work/openbox.log" 2>&1 &
    pids+=($!)
    wm_runs() { grep -q 'window id' <<<"$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null)"; }
    waitfor wm_runs || fail "openbox did not start"
}

# The program "$quorizer" in the background, waited for until its main window is visible; sets
# quorizer_pid and window.
start_quorizer() {
    "$quorizer" >"$work/quorizer.log" 2>&1 &
    quorizer_pid=$!
    pids+=($quorizer_pid)
    window=""
    find_window() { window=$(xdotool search --onlyvisible --name '^Quorizer $' 2>/dev/null | awk 'NR == 1'); [ -n "$window" ]; }
    waitfor find_window || fail "no visible window titled \"Quorizer \" appeared"
}
