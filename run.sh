#!/usr/bin/env bash
# Builds KARVEN (Release) and starts it: ./run.sh [FILE]
set -euo pipefail
cd "$(dirname "$0")"
tools/install-packages.sh $(cat tools/packages.txt)
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKARVEN_BUILD_TESTS=OFF >/dev/null
cmake --build build/release
if [ -x build/release/src/gui/karven ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/release/src/gui/karven "$@"
fi
if [ -x build/release/src/cli/karven-cli ]; then
  if [ -x build/release/src/gui/karven ]; then
    echo "No display available: running the command-line demonstration instead." >&2
  fi
  exec tools/demo.sh build/release/src/cli/karven-cli "$@"
fi
echo "Built: build/release/libkarven_core.a (src/core)."
