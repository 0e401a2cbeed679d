#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Every include under src/ runs downward: no file includes one from a folder above its own.

Ranks follow the targets: the thin platform layers, then the core (data, log, measure, chart), the
widget seams, the shared look, the windows, and the programs on top. The report and configuration
windows sit side by side and may not include each other; a folder is one layer, whole.
"""
import re
import sys
from pathlib import Path

RANKS = {
    "platform": 0,
    "data": 1,
    "log": 2,
    "measure": 3,
    "chart": 3,
    "platform/widgets": 4,
    "cli": 4,
    "look": 5,
    "report": 6,
    "config": 6,
    "shell": 7,
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(rel):
    parts = rel.split("/")
    if parts[0] == "platform" and len(parts) > 2 and parts[1] == "widgets":
        return "platform/widgets"
    return parts[0]


def main(root):
    src = Path(root) / "src"
    faults = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        rel = path.relative_to(src).as_posix()
        own = folder_of(rel)
        if own not in RANKS:
            faults.append(f"{rel}: folder '{own}' has no place in the layering")
            continue
        for target in INCLUDE.findall(path.read_text(encoding="utf-8")):
            if "/" not in target:
                continue  # generated forms (ui_*.h) and same-folder headers
            other = folder_of(target)
            if other not in RANKS:
                continue
            if other == own:
                continue
            if RANKS[other] >= RANKS[own]:
                faults.append(f"{rel}: includes {target} from '{other}', not below '{own}'")
    for fault in faults:
        print(fault)
    print(f"layering: {len(faults)} upward includes")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parents[2]))
