#!/usr/bin/env bash
# The merge job of a KARVEN sweep made by a Slurm job array: the sets
# OUTDIR/part-0.set ... part-(N-1).set joined in the order of the parts into
# SETFILE (karven-cli pareto merge). It runs after every task has ended
# (--dependency=afterany), also after one was stopped by its time limit: a
# stopped part has written the runs it made. A part without a set (its task
# failed before it wrote one) is named on stderr and the job fails, with the
# other parts merged all the same.
#
#   sbatch --dependency=afterany:ARRAYJOB merge-parts.sh OUTDIR N SETFILE
#SBATCH --job-name=karven-merge
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: sbatch --dependency=afterany:JOB $(basename "$0") OUTDIR N SETFILE" >&2
  exit 2
fi
outdir=$1
count=$2
out=$3
cli=${KARVEN_CLI:-karven-cli}

parts=()
missing=0
for ((k = 0; k < count; k++)); do
  if [ -f "$outdir/part-$k.set" ]; then
    parts+=("$outdir/part-$k.set")
  else
    echo "merge-parts: part $k of $count has no set ($outdir/part-$k.set)" >&2
    missing=1
  fi
done
if [ ${#parts[@]} -eq 0 ]; then
  echo "merge-parts: no part has a set" >&2
  exit 1
fi
"$cli" pareto merge "${parts[@]}" --out "$out"
exit "$missing"
