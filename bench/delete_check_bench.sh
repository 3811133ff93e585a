#!/usr/bin/env bash
# "Delete Files" on everything Auto Select marks after a search of the realistic tree:
# with the proof of each kept copy before and after each move (check; reread: every file
# touched after the search, so every proof reads), against the same paths handed to the
# trash alone (trash). Each run deletes from a fresh copy of the
# tree into a trash of its own on the same file system; the modes alternate, warm cache.
#
#   bench/delete_check_bench.sh [--rounds N] [--tree NAME]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/common.sh"

rounds=5
name=realistic
while (($#)); do
  case "$1" in
    --rounds) rounds="$2"; shift 2 ;;
    --tree) name="$2"; shift 2 ;;
    *) echo "usage: bench/delete_check_bench.sh [--rounds N] [--tree NAME]" >&2; exit 2 ;;
  esac
done

build="$repo/build/delete-bench"
build_release "$build" delete_check_bench
tree="$(tree_path "$name")"
scratch="$data/delete-scratch"
trap 'rm -rf "$scratch"' EXIT

results="$(mktemp)"
for ((i = 1; i <= rounds; i++)); do
  for mode in check reread trash; do
    rm -rf "$scratch"
    mkdir -p "$scratch/data"
    cp -a "$tree" "$scratch/tree"
    sync
    XDG_DATA_HOME="$scratch/data" QT_QPA_PLATFORM=offscreen \
      "$build/bench/delete_check_bench" "$scratch/tree" "$mode" | tee -a "$results"
  done
done
python3 - "$results" <<'PY'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    mode, wall, cpu, selected, gone, boxes = line.split()
    runs.setdefault(mode, []).append((float(wall), float(cpu), int(selected)))
for mode in ("check", "reread", "trash"):
    r = runs[mode]
    print("%-6s files %d  wall median %.3f s (min %.3f, max %.3f)  cpu median %.3f s" % (
        mode, r[0][2], statistics.median(w for w, _, _ in r), min(w for w, _, _ in r),
        max(w for w, _, _ in r), statistics.median(c for _, c, _ in r)))
t = statistics.median(w for w, _, _ in runs["trash"])
for mode in ("check", "reread"):
    print("%s / trash: %.2f" % (mode, statistics.median(w for w, _, _ in runs[mode]) / t))
PY
rm -f "$results"
