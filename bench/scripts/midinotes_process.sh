#!/usr/bin/env bash
# Whole-process time and peak resident memory of `midinotes FILE --groups 48
# --midi-sound`, output to /dev/null, for one or more builds of the tool.
#   midinotes_process.sh FILE RUNS MIDINOTES...
# Prints, per build, the fastest and the median wall time and the largest
# resident set over the runs (GNU time's %e and %M).
set -euo pipefail
file=$1 runs=$2
shift 2
command -v /usr/bin/time >/dev/null || { echo "needs GNU time (/usr/bin/time)"; exit 2; }
for exe in "$@"; do
    times=() rss=0
    for ((i = 0; i < runs; i++)); do
        out=$(/usr/bin/time -f "%e %M" "$exe" "$file" --groups 48 --midi-sound 2>&1 >/dev/null | tail -1)
        times+=("${out% *}")
        kb=${out#* }
        ((kb > rss)) && rss=$kb
    done
    sorted=$(printf '%s\n' "${times[@]}" | sort -n)
    best=$(echo "$sorted" | head -1)
    median=$(echo "$sorted" | sed -n "$(((runs + 1) / 2))p")
    echo "$exe: best ${best} s, median ${median} s, max RSS $((rss / 1024)) MB over $runs runs"
done
