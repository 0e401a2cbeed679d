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
