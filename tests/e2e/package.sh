#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as `make package` builds it (made here in a folder of the test's own): it
# recommends Qt's Wayland platform plugin, so that the program runs natively on Wayland desktops, and
# its desktop entry is named as the app id the program gives its windows, so that docks show its icon;
# it carries the windows' translations and recommends Qt's own.
set -euo pipefail

build=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cpack -G DEB -B "$work" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
    fail "cpack failed: $(tail -n 20 "$work/cpack.log")"
deb=$(find "$work" -maxdepth 1 -name 'quorizer_*.deb' | awk 'NR == 1')
[ -n "$deb" ] || fail "cpack made no package"

recommends=$(dpkg-deb -f "$deb" Recommends)
grep -qx 'qt6-wayland' <<<"$(tr ',' '\n' <<<"$recommends" | sed 's/^ *//; s/ .*//')" ||
    fail "the package does not recommend qt6-wayland: Recommends: $recommends"

grep -qx 'qt6-translations-l10n' <<<"$(tr ',' '\n' <<<"$recommends" | sed 's/^ *//; s/ .*//')" ||
    fail "the package does not recommend Qt's own translations: Recommends: $recommends"

# Read whole before it is searched: a search that stops at its first match would cut the listing off.
listing=$(dpkg-deb -c "$deb")
grep -q ' \./usr/share/applications/com\.quorizer\.Quorizer\.desktop$' <<<"$listing" ||
    fail "the package's desktop entry is not com.quorizer.Quorizer.desktop"
for language in de fr es; do
    grep -q " \./usr/share/quorizer/translations/quorizer_$language\.qm\$" <<<"$listing" ||
        fail "the package holds no translation quorizer_$language.qm"
done

echo "package: ok"
