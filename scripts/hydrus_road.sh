#!/usr/bin/env bash
# The whole HYDRUS road on every project folder below a collection of HYDRUS-1D projects:
#   mrs hydrus to-mrs -> mrs invert-series -> mrs hydrus compare -> mrs hydrus to-hydrus
# Each project is copied to a scratch folder first (the collection is never written). Prints
# one line per step: its exit code and the first line of its messages.
#
#   scripts/hydrus_road.sh COLLECTION [MRS] [SCRATCH]
#
# MRS is the mrs tool (default build/cli/mrs), SCRATCH the work folder (default a new one
# under /tmp). The kernel of the example job (100 m circular loop, 2000 Hz) is computed once.
set -u
collection=${1:?usage: scripts/hydrus_road.sh COLLECTION [MRS] [SCRATCH]}
mrs=${2:-build/cli/mrs}
scratch=${3:-$(mktemp -d /tmp/hydrus_road.XXXXXX)}
mrs=$(realpath "$mrs")
mkdir -p "$scratch"

"$mrs" kernel --example "$scratch/job.qmc" >/dev/null
(cd "$scratch" && "$mrs" kernel job.qmc loop.mrm >/dev/null 2>&1) || { echo "kernel failed"; exit 1; }
matrix=$scratch/loop.mrm

# One step: its label, exit code and the first two lines it wrote to the error stream (or
# the last line of its output when it wrote no error).
step() {
    local label=$1; shift
    local out err code
    out=$("$@" 2>"$scratch/err.txt"); code=$?
    err=$(grep -v '^$' "$scratch/err.txt" | head -2 | paste -sd ' ')
    [ -z "$err" ] && err=$(printf '%s\n' "$out" | grep -v '^$' | tail -1)
    printf '  %-22s exit %d  %s\n' "$label" "$code" "$err"
    return $code
}

find "$collection" -type f -iname 'nod_inf.out' -printf '%h\n' | sort | while read -r source; do
    name=$(realpath --relative-to="$collection" "$source")
    work=$scratch/$(echo "$name" | tr '/' '_')
    rm -rf "$work"; mkdir -p "$work"
    cp -r "$source" "$work/project"
    chmod -R u+w "$work/project"  # a user's own project (the collection may be read-only)
    project=$work/project
    index=$work/mrs/series.bhm
    echo "$name"
    step "to-mrs" "$mrs" hydrus to-mrs "$project" "$matrix" "$index" --seed 1 --yes || continue
    step "invert-series" "$mrs" invert-series "$index" "$matrix"
    step "compare" "$mrs" hydrus compare "$project" "$index"
    fit=$(find "$project" -maxdepth 1 -type f -iname 'fit.in' | head -1)
    if [ -z "$fit" ]; then
        echo "  to-hydrus              (no Fit.in in the project)"
        continue
    fi
    step "to-hydrus --from-hydrus" "$mrs" hydrus to-hydrus "$project" --from-hydrus "$fit" --yes
    step "to-hydrus --from-model" "$mrs" hydrus to-hydrus "$project" --from-model "$fit" --yes
    step "to-hydrus --from-results" "$mrs" hydrus to-hydrus "$project" --from-results "$index" "$fit" --yes
done
echo "work folder: $scratch"
