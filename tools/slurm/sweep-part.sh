#!/usr/bin/env bash
# One part of a KARVEN sweep as a task of a Slurm job array: task K of the
# array's N tasks makes the runs K, K + N, K + 2N, ... of the whole sweep
# (karven-cli sweep --part K/N) and writes them to OUTDIR/part-K.set. The
# parts take one base seed (--seed), so that together they make exactly the
# whole sweep's runs.
#
#   sbatch --array=0-$((N - 1)) sweep-part.sh OUTDIR FILE --seed S SWEEP-OPTION...
#
# submit-sweep.sh submits it with the merge job behind it. karven-cli is
# $KARVEN_CLI, else the one on PATH. A task of several CPUs
# (--cpus-per-task) makes as many runs at once (--jobs $SLURM_CPUS_PER_TASK);
# a problem with library slots then needs --threads-for-libraries among the
# sweep's options, for a library whose func may be called from several threads.
#
# When the time limit is reached, or on scancel --full --signal=TERM, Slurm
# sends SIGTERM: karven-cli is this task's process itself (exec), so it gets
# the signal, ends the run under way and writes the set with every run made.
#SBATCH --job-name=karven-sweep
#SBATCH --cpus-per-task=1
set -euo pipefail

if [ $# -lt 2 ] || [ -z "${SLURM_ARRAY_TASK_ID:-}" ]; then
  echo "usage: sbatch --array=0-N1 $(basename "$0") OUTDIR FILE --seed S SWEEP-OPTION..." >&2
  exit 2
fi
outdir=$1
file=$2
shift 2
cli=${KARVEN_CLI:-karven-cli}

part=$((SLURM_ARRAY_TASK_ID - ${SLURM_ARRAY_TASK_MIN:-0}))
count=${SLURM_ARRAY_TASK_COUNT:-1}
jobs=()
help=$("$cli" sweep --help 2>/dev/null || true)
if [ "${SLURM_CPUS_PER_TASK:-1}" -gt 1 ] && [[ "$help" == *--jobs* ]]; then
  jobs=(--jobs "$SLURM_CPUS_PER_TASK")
fi
command=("$cli" sweep "$file" "$@" "${jobs[@]}" --part "$part/$count" --out "$outdir/part-$part.set")
echo "sweep-part: ${command[*]}" >&2
exec "${command[@]}"
