#!/usr/bin/env bash
# The main window's search against the headless twinfind-cli on the same tree, in one
# run, interleaved on a warm cache: the status lines and the pump must not be what the
# user waits for. Prints the medians and their ratio (goal: at most 1.1).
#
#   bench/gui_search_bench.sh [--rounds N] [--tree DIR]
#
# Without --tree the realistic tree (60,000 files) is made once under
# $TWINFIND_BENCH_DIR (default: $TMPDIR/twinfind-bench) and reused. Builds in build/gui-bench.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/.." && pwd)"
corpus_script="$here/../../shared/make_corpus.py"

rounds=7
tree=""
while (($#)); do
  case "$1" in
    --rounds) rounds="$2"; shift 2 ;;
    --tree) tree="$2"; shift 2 ;;
    *) echo "usage: bench/gui_search_bench.sh [--rounds N] [--tree DIR]" >&2; exit 2 ;;
  esac
done

"$repo/scripts/install-missing.sh" time

build="$repo/build/gui-bench"
mkdir -p "$build"
echo "gui-bench: building (Release) in build/gui-bench" >&2
if ! { cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTWINFIND_SANITIZE=OFF -DTWINFIND_TESTS=OFF &&
       cmake --build "$build" --target twinfind-cli gui_search_bench -j 2; } >"$build/build.log" 2>&1; then
  cat "$build/build.log" >&2
  exit 1
fi

if [ -z "$tree" ]; then
  data="${TWINFIND_BENCH_DIR:-${TMPDIR:-/tmp}/twinfind-bench}"
  tree="$data/realistic"
  # The same recipe as bench/run_bench.sh, so either script reuses the other's tree.
  recipe="realistic 60000 $(sha256sum "$corpus_script" | cut -c1-16)"
  if ! [ -d "$tree" ] || [ "$(cat "$data/realistic.made" 2>/dev/null)" != "$recipe" ]; then
    echo "gui-bench: making the realistic tree in $tree" >&2
    mkdir -p "$data"
    rm -f "$data/realistic.made"
    python3 "$corpus_script" realistic "$tree" --files 60000 >&2
    echo "$recipe" >"$data/realistic.made"
  fi
fi

export QT_QPA_PLATFORM=offscreen
cli="$build/cli/twinfind-cli"
gui="$build/bench/gui_search_bench"

# The counters both fronts must agree on.
cli_counts="$("$cli" --summary "$tree" 2>&1 >/dev/null | awk -F': ' '/^(files found|same size sets|duplicate sets|duplicate files):/ {printf "%s ", $2}')"

# Warm the cache, then alternate the two. The window's time runs from the "Search" click
# to its return; the CLI's is the whole process, start and output included. Processor
# time counts every thread of each, so it shows the cost apart from other load.
"$cli" "$tree" >/dev/null
cli_times=()
cli_cpus=()
gui_times=()
gui_cpus=()
for ((r = 0; r < rounds; r++)); do
  # Wall and processor seconds of the whole CLI process.
  read -r seconds cpu < <( { /usr/bin/time -f "%e %U %S" "$cli" "$tree" >/dev/null; } 2>&1 | awk 'END { print $1, $2 + $3 }')
  cli_times+=("$seconds")
  cli_cpus+=("$cpu")
  line="$("$gui" "$tree" 1)"
  read -r _ seconds cpu rows files same dupsets dupfiles <<<"$line"
  if [ "$files $same $dupsets $dupfiles " != "$cli_counts" ]; then
    echo "gui-bench: the window found \"$files $same $dupsets $dupfiles\", the CLI \"$cli_counts\"" >&2
    exit 1
  fi
  gui_times+=("$seconds")
  gui_cpus+=("$cpu")
done

python3 - "$tree" "$rows" "${cli_times[*]}" "${gui_times[*]}" "${cli_cpus[*]}" "${gui_cpus[*]}" <<'PY'
import statistics, sys
tree, rows = sys.argv[1], sys.argv[2]
cli, gui, cli_cpu, gui_cpu = ([float(v) for v in a.split()] for a in sys.argv[3:7])
mc, mg = statistics.median(cli), statistics.median(gui)
pc, pg = statistics.median(cli_cpu), statistics.median(gui_cpu)
print(f"tree: {tree} ({rows} result rows)")
print(f"{'front':<26}{'median s':>10}{'min s':>10}{'max s':>10}{'cpu s':>10}")
print(f"{'twinfind-cli (headless)':<26}{mc:>10.3f}{min(cli):>10.3f}{max(cli):>10.3f}{pc:>10.3f}")
print(f"{'main window (offscreen)':<26}{mg:>10.3f}{min(gui):>10.3f}{max(gui):>10.3f}{pg:>10.3f}")
print(f"ratio window / cli: {mg / mc:.2f} wall (goal <= 1.10), {pg / pc:.2f} processor")
print("rounds (cli, window):", " ".join(f"{c:.2f},{g:.2f}" for c, g in zip(cli, gui)))
PY
