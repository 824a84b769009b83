#!/usr/bin/env bash
# Draws the README's pictures from the examples with the programs' own
# commands: karven-cli makes the runs and the set, the window program's
# --export switches draw them (no display needed). Builds the programs in
# Release (build/release, as ./run.sh does) when they are missing or old,
# with JOBS parallel jobs (all processors by default).
#   tools/make-pictures.sh [OUT_DIR]     (docs/ by default)
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs}"
tools/install-packages.sh $(cat tools/packages.txt)
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKARVEN_BUILD_TESTS=OFF >/dev/null
cmake --build build/release --parallel "${JOBS:-$(nproc)}" --target karven karven-cli >/dev/null
cli=build/release/src/cli/karven-cli
karven=build/release/src/gui/karven
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# The landscape: Rosenbrock's valley and the path of direct search from (-1.2, 1).
"$cli" solve examples/rosenbrock.karven --method direct --start -1.2,1 \
  --trace "$work/direct.csv" >/dev/null
"$karven" --export-landscape "$out/landscape.png" examples/rosenbrock.karven \
  --trace "$work/direct.csv" --size 600,450

# The convergence of Powell's method on the same valley.
"$cli" solve examples/rosenbrock.karven --method powell --start -1.2,1 --seed 1 \
  --trace "$work/powell.csv" >/dev/null
"$karven" --export-convergence "$out/convergence.png" "$work/powell.csv" --size 600,360

# The front of the two objectives: a sweep of the weights, and five runs cut
# short after one iteration, which end off the front; then recounted.
"$cli" sweep examples/two-objectives.karven --method powell --grid 12 --seed 1 \
  --out "$work/front.set" >/dev/null
for start in 1.5,-0.5 -0.5,1.8 1.8,1.2 0.2,-0.8 -0.8,0.3; do
  "$cli" solve examples/two-objectives.karven --method direct --start "$start" \
    --set ucmMaxIterations=1 --pareto "$work/front.set" >/dev/null
done
"$cli" pareto "$work/front.set" --problem examples/two-objectives.karven --recount >/dev/null
"$karven" --export-front "$out/front.png" "$work/front.set" \
  --problem examples/two-objectives.karven --size 600,450

ls -l "$out/landscape.png" "$out/convergence.png" "$out/front.png"
