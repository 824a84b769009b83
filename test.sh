#!/usr/bin/env bash
# Builds KARVEN with its test suites and runs them; then runs the core suite
# once more under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-packages.sh $(cat tools/packages.txt)
jobs=$(nproc)

# Includes run downward through the layers written in tools/layers.txt.
python3 tools/check-layers.py
# Every C++ file as clang-format (.clang-format) makes it.
tools/check-format.sh

# The benchmark program is built with the rest (./bench.sh runs it).
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKARVEN_BUILD_TESTS=ON \
  -DKARVEN_BENCH=ON >/dev/null
cmake --build build/test -j "$jobs"
(cd build/test && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs")

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKARVEN_BUILD_TESTS=ON \
  -DKARVEN_BUILD_GUI=OFF -DKARVEN_SANITIZE=ON >/dev/null
cmake --build build/asan -j "$jobs" --target karven_core_tests
(cd build/asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j "$jobs" -L core)

# The libFuzzer targets keep compiling; each runs a moment (./fuzz.sh SECONDS
# runs them for long).
if command -v clang++ >/dev/null; then
  ./fuzz.sh 2
fi
