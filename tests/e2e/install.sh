#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary prefix and starts the installed launcher as the desktop menu does,
# on a private X server (Xvfb), with fresh user folders whose paths hold blanks. The first start
# creates the data folder with the shipped sites, groups and speeds files; Esc in the window ends the
# program with code 0. A second start, with XDG_DATA_HOME unset, works in ~/.local/share/Quorizer,
# leaves the user's own sites and groups files alone and adds the missing speeds file.
set -euo pipefail

if [ -z "${QUORIZER_E2E_XVFB:-}" ]; then
    exec env QUORIZER_E2E_XVFB=1 bash "$(dirname "$0")/support/with-xvfb.sh" bash "$0" "$@"
fi

build=$(realpath "$2")
source_dir=$(realpath "$3")
work=$(mktemp -d)
running=""
cleanup() {
    if [ -n "$running" ]; then
        kill "$running" 2>/dev/null || true
        wait "$running" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    [ -f "$work/program.log" ] && sed 's/^/  program: /' "$work/program.log" >&2
    exit 1
}

prefix="$work/pre fix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || fail "cmake --install failed: $(cat "$work/install.log")"

for file in bin/quorizer bin/quorizer-sites bin/quorizer-launch bin/quorizer-run; do
    [ -x "$prefix/$file" ] || fail "$file is not installed as a program"
done
for file in Quorizer.ste Quorizer.gop Quorizer.ini; do
    cmp -s "$prefix/share/quorizer/$file" "$build/$file" || fail "the installed $file differs from the build's"
done
grep -q $'^Default Group                 a[0-9][0-9]a[0-9][0-9]a[0-9][0-9]a[0-9][0-9]a[0-9][0-9]\r$' \
    "$prefix/share/quorizer/Quorizer.gop" || fail "the shipped groups file has no five-site Default Group"
grep -q $'^Speed0=Auto Detect\r$' "$prefix/share/quorizer/Quorizer.ini" &&
    grep -q $'^Speed21=10000000000\r$' "$prefix/share/quorizer/Quorizer.ini" ||
    fail "the shipped speeds file does not run from Auto Detect to 10 Gbit/s"
cmp -s "$prefix/share/icons/hicolor/scalable/apps/quorizer.svg" "$source_dir/resources/pictures/quorizer.svg" ||
    fail "the icon is not installed as hicolor/scalable/apps/quorizer.svg"
[ -f "$prefix/share/man/man1/quorizer-run.1.gz" ] || fail "quorizer-run has no manual page"
grep -q '^quorizer-run ' <<<"$("$prefix/bin/quorizer-run" --version)" || fail "the installed quorizer-run does not run"
desktop="$prefix/share/applications/com.quorizer.Quorizer.desktop"
desktop-file-validate "$desktop" || fail "the desktop entry does not validate"
grep -qx 'Exec=quorizer-launch' "$desktop" || fail "the desktop entry does not run the launcher"
grep -qx 'Icon=quorizer' "$desktop" || fail "the desktop entry names another icon"
appstreamcli validate --no-net "$prefix/share/metainfo/com.quorizer.Quorizer.metainfo.xml" >"$work/appstream.log" ||
    fail "the AppStream metadata does not validate: $(cat "$work/appstream.log")"
"$prefix/bin/quorizer-sites" list "$prefix/share/quorizer/Quorizer.ste" >"$work/list.log" ||
    fail "the installed tool cannot list the installed sites file"
grep -q '^  0  a01  speedtest.tele2.net ' "$work/list.log" || fail "a01 is not the first site: $(head -3 "$work/list.log")"

mkdir -p "$work/ho me" "$work/con fig" "$work/da ta" "$work/run time" "$work/else where"
chmod 700 "$work/run time"
export HOME="$work/ho me" XDG_CONFIG_HOME="$work/con fig" XDG_DATA_HOME="$work/da ta"
export XDG_RUNTIME_DIR="$work/run time" QT_QPA_PLATFORM=xcb

# Starts the installed launcher from an unrelated folder, waits for the window and ends the program with
# Esc; the program's exit code lands in $code.
start_and_end() {
    (cd "$work/else where" && exec "$prefix/bin/quorizer-launch") >"$work/program.log" 2>&1 &
    running=$!
    local window=""
    for _ in $(seq 300); do
        window=$(xdotool search --onlyvisible --name '^Quorizer $' 2>/dev/null | awk 'NR == 1' || true)
        [ -n "$window" ] && break
        kill -0 "$running" 2>/dev/null || fail "the program ended before its window showed"
        sleep 0.1
    done
    [ -n "$window" ] || fail "no visible window titled \"Quorizer \" appeared"
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers Escape
    for _ in $(seq 300); do
        kill -0 "$running" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$running" 2>/dev/null && fail "Esc did not end the program"
    code=0
    wait "$running" || code=$?
    running=""
}

folder="$XDG_DATA_HOME/Quorizer"
start_and_end
[ "$code" -eq 0 ] || fail "the program ended with code $code"
[ -d "$folder" ] || fail "the data folder $folder was not created"
for file in Quorizer.ste Quorizer.gop Quorizer.ini; do
    cmp -s "$folder/$file" "$build/$file" || fail "the data folder did not get the shipped $file"
done
[ -z "$(ls -A "$work/else where")" ] || fail "the program wrote into the folder it was started from: $(ls -A "$work/else where")"

# Second start: no XDG_DATA_HOME, a sites file and a groups file of the user's own already in
# ~/.local/share/Quorizer, but no speeds file.
unset XDG_DATA_HOME
folder="$HOME/.local/share/Quorizer"
mkdir -p "$folder"
printf 'id,host,file,location,size,removed\na01,mirror.example,test.bin,"Home, Sweet Home",1234,0\n' >"$work/own.csv"
"$prefix/bin/quorizer-sites" build "$work/own.csv" "$folder/Quorizer.ste" >/dev/null
cp "$folder/Quorizer.ste" "$work/own.ste"
printf 'Default Group                 a01\r\nMine                          a01\r\n' >"$work/own.gop"
cp "$work/own.gop" "$folder/Quorizer.gop"
start_and_end
[ "$code" -eq 0 ] || fail "the second start ended with code $code"
cmp -s "$folder/Quorizer.ste" "$work/own.ste" || fail "the launcher replaced the user's own sites file"
cmp -s "$folder/Quorizer.gop" "$work/own.gop" || fail "the launcher replaced the user's own groups file"
cmp -s "$folder/Quorizer.ini" "$build/Quorizer.ini" || fail "the second start got no shipped speeds file in $folder"
[ -z "$(find "$folder" -name '.Quorizer.*')" ] || fail "a partial copy was left behind"

echo "install and launch: ok"
