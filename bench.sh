#!/usr/bin/env bash
# Installs what the benchmark needs (tools/bench-packages.txt) when any of it
# is missing, builds karven-bench in Release (build/bench), runs it and writes
# bench/RESULTS.md. Arguments go to karven-bench (--quick, --rounds N,
# --seeds N, --only TEXT).
set -euo pipefail
cd "$(dirname "$0")"
tools/install-packages.sh $(cat tools/bench-packages.txt)
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKARVEN_BENCH=ON \
  -DKARVEN_BUILD_GUI=OFF >/dev/null
cmake --build build/bench -j "$(nproc)" --target karven-bench
build/bench/bench/karven-bench --output bench/RESULTS.md "$@"
