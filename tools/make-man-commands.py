#!/usr/bin/env python3
"""Writes the COMMANDS section of karven-cli's man page (a help2man include file)
from each command's own --help, the commands from `karven-cli --command-table`.

make-man-commands.py KARVEN-CLI OUTFILE
"""
import subprocess
import sys


def roff(text):
    """The text verbatim in roff: backslashes escaped, no line read as a request."""
    lines = []
    for line in text.replace("\\", "\\e").splitlines():
        lines.append("\\&" + line if line.startswith((".", "'")) else line)
    return "\n".join(lines)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make-man-commands.py KARVEN-CLI OUTFILE")
    tool, outfile = sys.argv[1], sys.argv[2]
    run = lambda *args: subprocess.run([tool, *args], check=True, capture_output=True,
                                       text=True).stdout
    parts = ["[COMMANDS]"]
    for command in run("--command-table").split():
        parts += [f'.SS "karven-cli {command}"', ".nf", roff(run(command, "--help")), ".fi"]
    with open(outfile, "w", encoding="utf-8") as out:
        out.write("\n".join(parts) + "\n")


if __name__ == "__main__":
    main()
