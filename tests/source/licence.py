#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Every source, header, script and CMake file of the tree states its licence in an SPDX line at its
top (after the #! line of a script)."""
import subprocess
import sys
from pathlib import Path

IDENTIFIER = "SPDX-License-Identifier: GPL-3.0-or-later"
SOURCE_SUFFIXES = {".cpp", ".h", ".py", ".sh", ".cmake"}
BUILD_FILES = {"CMakeLists.txt", "Makefile"}


def tracked_files(root):
    try:
        out = subprocess.run(["git", "-C", str(root), "ls-files", "-z"], check=True,
                             capture_output=True).stdout
        return [root / name for name in out.decode("utf-8", "surrogateescape").split("\0") if name]
    except (OSError, subprocess.CalledProcessError):
        skip = {".git"}
        return [p for p in root.rglob("*")
                if p.is_file() and not any(part in skip or part.startswith("build")
                                           for part in p.relative_to(root).parts)]


def wants_identifier(path):
    if path.name in BUILD_FILES or path.suffix in SOURCE_SUFFIXES:
        return True
    try:
        with open(path, "rb") as f:
            return f.read(2) == b"#!"
    except OSError:
        return False


def has_identifier(path):
    with open(path, "r", encoding="utf-8", errors="replace") as f:
        lines = [f.readline() for _ in range(2)]
    first = 1 if lines[0].startswith("#!") else 0
    return IDENTIFIER in lines[first]


def main(root):
    root = Path(root).resolve()
    checked = 0
    missing = []
    for path in sorted(tracked_files(root)):
        if not path.is_file() or not wants_identifier(path):
            continue
        checked += 1
        if not has_identifier(path):
            missing.append(path.relative_to(root).as_posix())
    for name in missing:
        print(f"{name}: no '{IDENTIFIER}' line at its top")
    print(f"licence: {checked} files checked, {len(missing)} without the identifier")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parents[2]))
