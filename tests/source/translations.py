#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The translations are complete and faithful to their English sources: lupdate finds no text in the
windows' code or forms that a .ts file lacks, no entry is unfinished or left over, and every translation
keeps its source's placeholders (%1 ...), accelerator (one '&') and line breaks."""
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from pathlib import Path

LANGUAGES = ["de", "fr", "es"]
# The folders whose texts people read in the windows; the runner's (src/cli) speak English only.
FOLDERS = ["src/look", "src/shell", "src/report", "src/chart", "src/config", "src/measure", "src/data", "src/log",
           "src/platform"]
PLACEHOLDER = re.compile(r"%(\d+|n)")


def lupdate():
    for name in ["lupdate", "lupdate-qt6", "/usr/lib/qt6/bin/lupdate"]:
        found = shutil.which(name)
        if found:
            return found
    return None


def messages(path):
    text = path.read_text(encoding="utf-8").replace('<byte value="xd"/>', "&#13;")
    root = ET.fromstring(text)
    for context in root.iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            yield name, message


def accelerators(text):
    return len(re.findall(r"&(?!&)", text.replace("&&", "")))


def check_file(path, problems):
    count = 0
    for context, message in messages(path):
        count += 1
        source = message.findtext("source") or ""
        translation = message.find("translation")
        where = f"{path.name}: {context}: {source!r}"
        kind = translation.get("type") if translation is not None else "missing"
        if kind in ("unfinished", "vanished", "obsolete", "missing") or not (translation.text or ""):
            problems.append(f"{where}: {kind or 'empty'}")
            continue
        text = translation.text
        if sorted(PLACEHOLDER.findall(source)) != sorted(PLACEHOLDER.findall(text)):
            problems.append(f"{where}: placeholders differ in {text!r}")
        if accelerators(source) != accelerators(text):
            problems.append(f"{where}: accelerator not kept in {text!r}")
        for brk in ("\r", "\n"):
            if source.count(brk) != text.count(brk):
                problems.append(f"{where}: line breaks differ in {text!r}")
    return count


def main(root):
    root = Path(root)
    problems = []
    counts = {}
    tool = lupdate()
    if tool is None:
        print("lupdate is missing (scripts/install-deps installs qt6-l10n-tools)")
        return 1
    with tempfile.TemporaryDirectory() as temp:
        for language in LANGUAGES:
            shipped = root / "translations" / f"quorizer_{language}.ts"
            if not shipped.exists():
                problems.append(f"{shipped} is missing")
                continue
            counts[language] = check_file(shipped, problems)
            # The same file brought up to date with the code: anything new shows as unfinished.
            fresh = Path(temp) / shipped.name
            shutil.copy(shipped, fresh)
            subprocess.run([tool, "-no-obsolete", "-locations", "none", "-silent", *FOLDERS, "-ts", str(fresh)],
                           cwd=root, check=True, capture_output=True)
            for context, message in messages(fresh):
                translation = message.find("translation")
                if translation is not None and translation.get("type") == "unfinished":
                    problems.append(f"{shipped.name}: {context}: {message.findtext('source')!r} is not "
                                    "translated (run make translations, then translate it)")
    if len(set(counts.values())) > 1:
        problems.append(f"the languages hold different numbers of texts: {counts}")
    for problem in problems:
        print(problem)
    print(f"{counts} texts checked, {len(problems)} problems")
    return 1 if problems or not counts else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
