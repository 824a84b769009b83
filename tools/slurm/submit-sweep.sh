#!/usr/bin/env bash
# Submits a KARVEN sweep to Slurm as a job array of N parts (sweep-part.sh)
# and a merge job that runs once every part has ended (merge-parts.sh), and
# prints the two job ids. The parts' sets, their output and the merged set
# OUTDIR/sweep.set go to OUTDIR, which the nodes share with this machine.
#
#   submit-sweep.sh N OUTDIR FILE SWEEP-OPTION...
#   e.g. submit-sweep.sh 16 runs front.karven --method cluster --grid 999 --seed 7
#
# Without --seed one base seed is drawn here for every part. Options for
# sbatch (partition, time limit, CPUs per task) come from
# $KARVEN_SBATCH_OPTIONS, e.g. "--time=02:00:00 --cpus-per-task=8"; karven-cli
# is $KARVEN_CLI, else the one on PATH, on the nodes as well.
set -euo pipefail

if [ $# -lt 3 ]; then
  echo "usage: $(basename "$0") N OUTDIR FILE SWEEP-OPTION..." >&2
  exit 2
fi
count=$1
outdir=$2
file=$3
shift 3
if ! [[ "$count" =~ ^[1-9][0-9]*$ ]]; then
  echo "$(basename "$0"): N is a number of parts >= 1, not '$count'" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
seed=()
case " $* " in
  *" --seed "*) ;;
  *) seed=(--seed "$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')") ;;
esac
mkdir -p "$outdir"
outdir=$(cd "$outdir" && pwd)
file=$(cd "$(dirname "$file")" && pwd)/$(basename "$file")
# shellcheck disable=SC2086 # the sbatch options are words
array=$(sbatch --parsable ${KARVEN_SBATCH_OPTIONS:-} --array="0-$((count - 1))" \
  --output="$outdir/part-%a.out" "$here/sweep-part.sh" "$outdir" "$file" "${seed[@]}" "$@")
array=${array%%;*}
# shellcheck disable=SC2086
merge=$(sbatch --parsable ${KARVEN_SBATCH_OPTIONS:-} --dependency="afterany:$array" \
  --output="$outdir/merge.out" "$here/merge-parts.sh" "$outdir" "$count" "$outdir/sweep.set")
echo "$array ${merge%%;*}"
