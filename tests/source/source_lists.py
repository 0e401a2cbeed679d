#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Every source file of the tree is built: the CMake lists name their files one by one, so a file that
no list names would be left out without a word. Each .cpp under src/, tools/, tests/ (but the fuzz
targets, built only by make fuzz) and bench/ is compiled in the build, and each header and form under
src/ is named in the top CMakeLists.txt with the target of its layer."""
import json
import re
import sys
from pathlib import Path

COMPILED = ("src", "tools", "tests", "bench")


def main(root, build):
    root = Path(root).resolve()
    commands = json.loads((Path(build) / "compile_commands.json").read_text(encoding="utf-8"))
    compiled = {Path(entry["directory"], entry["file"]).resolve() for entry in commands}
    top = set(re.split(r"[\s()]+", (root / "CMakeLists.txt").read_text(encoding="utf-8")))
    # A build made without the benchmarks (the sanitizer build) compiles none of bench/.
    cache = (Path(build) / "CMakeCache.txt").read_text(encoding="utf-8")
    no_bench = re.search(r"^QUORIZER_BENCH:BOOL=OFF$", cache, re.M)
    folders = [f for f in COMPILED if not (f == "bench" and no_bench)]
    faults = []
    for folder in folders:
        for path in sorted((root / folder).rglob("*.cpp")):
            rel = path.relative_to(root)
            if rel.parts[:2] == ("tests", "fuzz"):
                continue
            if path.resolve() not in compiled:
                faults.append(f"{rel.as_posix()}: no CMake list names it")
    for path in sorted((root / "src").rglob("*")):
        if path.suffix in (".h", ".ui") and path.relative_to(root).as_posix() not in top:
            faults.append(f"{path.relative_to(root).as_posix()}: not in the top CMakeLists.txt")
    for fault in faults:
        print(fault)
    print(f"source lists: {len(faults)} files left out")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
