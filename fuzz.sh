#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS (default 60),
# all at once, each from its seed corpus and a scratch corpus kept in
# build/fuzz/corpus. Prints the executions of each target; ends with status 1
# when a target found a fault (its input is kept in build/fuzz/findings).
# Usage: ./fuzz.sh [SECONDS]      (0 only builds them)
set -euo pipefail
cd "$(dirname "$0")"
seconds=${1:-60}
if ! [[ "$seconds" =~ ^[0-9]+$ ]]; then
  echo "usage: ./fuzz.sh [SECONDS]" >&2
  exit 1
fi
tools/install-packages.sh $(cat tools/packages.txt)
jobs=$(nproc)

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKARVEN_FUZZ=ON -DKARVEN_BUILD_GUI=OFF >/dev/null
cmake --build build/fuzz -j "$jobs" --target karven_fuzz
[ "$seconds" -eq 0 ] && exit 0

# Each target: its name, then its libFuzzer options and seed folders. The
# scratch corpus comes first on the line: libFuzzer adds what it finds there,
# never to the seeds in the source tree.
targets=(
  "interpreter -dict=fuzz/interpreter.dict fuzz/corpus/interpreter"
  "problemfile -max_len=24000 examples"
  "textfiles"
  "commandline -dict=fuzz/commandline.dict fuzz/corpus/commandline"
  "trace fuzz/corpus/trace"
)
mkdir -p build/fuzz/logs build/fuzz/findings
pids=()
for entry in "${targets[@]}"; do
  read -r name extra <<<"$entry"
  mkdir -p "build/fuzz/corpus/$name"
  # shellcheck disable=SC2086  # the options and folders are words
  build/fuzz/fuzz/karven_fuzz_$name -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="build/fuzz/findings/$name-" "build/fuzz/corpus/$name" $extra \
    >"build/fuzz/logs/$name.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  read -r name _ <<<"${targets[$i]}"
  if wait "${pids[$i]}"; then
    result="no finding"
  else
    result="FINDING (see build/fuzz/logs/$name.log and build/fuzz/findings)"
    status=1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "build/fuzz/logs/$name.log" | tail -1)
  printf '%-12s %12s executions in %ss: %s\n' "$name" "${runs:-?}" "$seconds" "$result"
done
exit $status
