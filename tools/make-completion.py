#!/usr/bin/env python3
"""Writes the bash completion of karven-cli from the tool's own tables.

make-completion.py KARVEN-CLI OUTFILE

The command words come from `karven-cli --command-table`, each command's
options from `karven-cli COMMAND --option-table` (and `pareto merge`), so the
completion always offers what the built tool accepts.
"""
import subprocess
import sys


def table(tool, *args):
    out = subprocess.run([tool, *args], check=True, capture_output=True, text=True).stdout
    return [line for line in out.splitlines() if line]


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make-completion.py KARVEN-CLI OUTFILE")
    tool, outfile = sys.argv[1], sys.argv[2]
    commands = table(tool, "--command-table")
    cases = []
    for command in commands:
        options = table(tool, command, "--option-table") + ["--help"]
        cases.append(f'    {command}) options="{" ".join(options)}" ;;')
    merge = table(tool, "pareto", "merge", "--option-table") + ["--help"]
    script = f"""# bash completion for karven-cli; made from the tool's tables at build time.
_karven_cli() {{
  local cur prev words cword
  _init_completion -n = || return
  if [ "$cword" -eq 1 ]; then
    COMPREPLY=($(compgen -W "{" ".join(commands)} --help --version" -- "$cur"))
    return
  fi
  local options=
  case "${{words[1]}}" in
{chr(10).join(cases)}
  esac
  if [ "${{words[1]}}" = pareto ] && [ "${{words[2]}}" = merge ]; then
    options="{" ".join(merge)}"
  fi
  case "$cur" in
    --*=*)
      # The value of an option: a file name, as most of them are.
      cur="${{cur#*=}}"
      _filedir
      return ;;
    -*)
      COMPREPLY=($(compgen -W "$options" -- "$cur"))
      [[ ${{COMPREPLY-}} == *= ]] && compopt -o nospace
      return ;;
  esac
  _filedir
}}
complete -F _karven_cli karven-cli
"""
    with open(outfile, "w", encoding="utf-8") as out:
        out.write(script)


if __name__ == "__main__":
    main()
