#!/usr/bin/env bash
# Builds KARVEN with its test suites and runs them; then runs the core's, the
# window program's and the command line's suites once more under the sanitizers.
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

# The core's, the window program's and the command line's suites once more
# under AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer: the
# window suites and the programs the suites start (karven, karven-cli) are
# built with the sanitizers, and any report fails its suite.
python=OFF
[ -d build/test/python/karven ] && python=ON
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKARVEN_BUILD_TESTS=ON \
  -DKARVEN_BUILD_GUI=ON -DKARVEN_PYTHON="$python" -DKARVEN_SANITIZE=ON >/dev/null
cmake --build build/asan -j "$jobs"
(cd build/asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" -L "core|gui|cli")
# The Python module's suites under AddressSanitizer and UndefinedBehaviorSanitizer,
# their runtimes preloaded into the interpreter. Not under LeakSanitizer: the
# interpreter and numpy keep memory to their end, and a suppression of their
# leaks (whose stacks hold the interpreter's frames) would hide the module's too.
if [ "$python" = ON ]; then
  (cd build/asan && LD_PRELOAD="$(gcc -print-file-name=libasan.so) $(gcc -print-file-name=libubsan.so)" \
    ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure -j "$jobs" -L python)
fi

# The libFuzzer targets keep compiling; each runs a moment (./fuzz.sh SECONDS
# runs them for long).
if command -v clang++ >/dev/null; then
  ./fuzz.sh 2
fi
