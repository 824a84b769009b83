#!/usr/bin/env python3
"""Checks that every include in src/ runs downward through the layers written in
tools/layers.txt. Prints each include that runs against the order, as
FILE:LINE: message, and exits 1 when there is one."""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def read_layers(path):
    """Each non-comment line of the layers file is 'PREFIX: FOLDER FOLDER ...', the
    folders of one program in order from the bottom layer up. Folders on one line
    joined with '=' share a layer (they may not include each other)."""
    programs = {}
    for raw in path.read_text().splitlines():
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        prefix, _, rest = line.partition(":")
        ranks = {}
        for rank, group in enumerate(rest.split()):
            for folder in group.split("="):
                ranks[folder] = rank
        programs[prefix.strip()] = ranks
    return programs


def main():
    programs = read_layers(ROOT / "tools" / "layers.txt")
    core = programs["src/core"]
    faults = []
    for program, ranks in programs.items():
        base = ROOT / program
        for path in sorted(base.rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            rel = path.relative_to(base)
            own = rel.parts[0] if len(rel.parts) > 1 else None
            for number, text in enumerate(path.read_text().splitlines(), 1):
                m = INCLUDE.match(text)
                if not m:
                    continue
                target = m.group(1).split("/")
                if len(target) < 2:
                    continue
                folder = target[0]
                where = f"{path.relative_to(ROOT)}:{number}"
                if program != "src/core" and folder in core and folder not in ranks:
                    continue  # a program may use any layer of the core
                if folder not in ranks:
                    faults.append(f"{where}: includes '{m.group(1)}', from no layer of {program}")
                    continue
                if own is None or own not in ranks:
                    if program == "src/core":
                        faults.append(f"{where}: file outside the layers of {program}")
                    continue
                if folder != own and ranks[folder] >= ranks[own]:
                    faults.append(
                        f"{where}: {own}/ includes '{m.group(1)}' from {folder}/, "
                        f"which is not below it in tools/layers.txt")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
