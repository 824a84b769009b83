#!/usr/bin/env bash
# The command-line demonstration, for machines without a display:
#   tools/demo.sh KARVEN-CLI [FILE]
# shows the problem (examples/rosenbrock.karven by default), solves it with
# Powell's method from the origin and prints the result as text and as JSON.
# Both runs take the same seed, so that Powell's random steps, and so the two
# results, are the same.
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 KARVEN-CLI [FILE]" >&2
  exit 1
fi
cli=$1
here=$(cd "$(dirname "$0")/.." && pwd)
problem=${2:-$here/examples/rosenbrock.karven}

echo "== The problem ($problem)"
"$cli" show "$problem"
echo
echo "== Powell's method from the origin"
"$cli" solve "$problem" --method powell --seed 1
echo
echo "== The same run as JSON"
"$cli" solve "$problem" --method powell --seed 1 --json
