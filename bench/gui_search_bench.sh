#!/usr/bin/env bash
# The main window's search against the headless twinfind-cli on the same tree, in one
# run, interleaved on a warm cache: the status lines and the pump must not be what the
# user waits for. The window runs on the offscreen platform and under Xvfb (xcb).
# Prints the medians and their ratios (goals: at most 1.1 wall, 1.05 processor time).
#
#   bench/gui_search_bench.sh [--rounds N] [--tree DIR]
#
# Without --tree the realistic tree (60,000 files) is made once under
# $TWINFIND_BENCH_DIR (default: $TMPDIR/twinfind-bench) and reused. Builds in build/gui-bench.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/.." && pwd)"
corpus_script="$here/make_corpus.py"

rounds=7
tree=""
while (($#)); do
  case "$1" in
    --rounds) rounds="$2"; shift 2 ;;
    --tree) tree="$2"; shift 2 ;;
    *) echo "usage: bench/gui_search_bench.sh [--rounds N] [--tree DIR]" >&2; exit 2 ;;
  esac
done

"$repo/scripts/install-missing.sh" time xvfb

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

cli="$build/cli/twinfind-cli"
gui="$build/bench/gui_search_bench"

# A real X server for the xcb platform, on a display it picks itself.
displayfile="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$displayfile" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -f "$displayfile"' EXIT
for _ in $(seq 100); do [ -s "$displayfile" ] && break; sleep 0.1; done
display=":$(head -n1 "$displayfile")"

# The counters both fronts must agree on.
cli_counts="$("$cli" --summary "$tree" 2>&1 >/dev/null | awk -F': ' '/^(files found|same size sets|duplicate sets|duplicate files):/ {printf "%s ", $2}')"

# One search in the window on platform $1: prints "SECONDS CPUSECONDS ROWS".
gui_round() {
  local line rows files same dupsets dupfiles seconds cpu
  line="$(QT_QPA_PLATFORM="$1" DISPLAY="$display" "$gui" "$tree" 1)"
  read -r _ seconds cpu rows files same dupsets dupfiles <<<"$line"
  if [ "$files $same $dupsets $dupfiles " != "$cli_counts" ]; then
    echo "gui-bench: the window ($1) found \"$files $same $dupsets $dupfiles\", the CLI \"$cli_counts\"" >&2
    exit 1
  fi
  echo "$seconds $cpu $rows"
}

# Warm the cache, then alternate the three. The window's time runs from the "Search"
# click to its return; the CLI's is the whole process, start and output included.
# Processor time counts every thread of each, so it shows the cost apart from other load.
"$cli" "$tree" >/dev/null
cli_times=() cli_cpus=() off_times=() off_cpus=() xcb_times=() xcb_cpus=()
for ((r = 0; r < rounds; r++)); do
  read -r seconds cpu < <( { /usr/bin/time -f "%e %U %S" "$cli" "$tree" >/dev/null; } 2>&1 | awk 'END { print $1, $2 + $3 }')
  cli_times+=("$seconds")
  cli_cpus+=("$cpu")
  out="$(gui_round offscreen)"
  read -r seconds cpu rows <<<"$out"
  off_times+=("$seconds")
  off_cpus+=("$cpu")
  out="$(gui_round xcb)"
  read -r seconds cpu rows <<<"$out"
  xcb_times+=("$seconds")
  xcb_cpus+=("$cpu")
done

python3 - "$tree" "$rows" "${cli_times[*]}" "${cli_cpus[*]}" "${off_times[*]}" "${off_cpus[*]}" \
  "${xcb_times[*]}" "${xcb_cpus[*]}" <<'PY'
import statistics, sys
tree, rows = sys.argv[1], sys.argv[2]
cli, cli_cpu, off, off_cpu, xcb, xcb_cpu = ([float(v) for v in a.split()] for a in sys.argv[3:9])
mc, pc = statistics.median(cli), statistics.median(cli_cpu)
print(f"tree: {tree} ({rows} result rows)")
print(f"{'front':<26}{'median s':>10}{'min s':>10}{'max s':>10}{'cpu s':>10}{'x cli':>8}{'cpu x cli':>11}")
for name, walls, cpus in (("twinfind-cli (headless)", cli, cli_cpu),
                          ("main window (offscreen)", off, off_cpu),
                          ("main window (Xvfb, xcb)", xcb, xcb_cpu)):
    m, p = statistics.median(walls), statistics.median(cpus)
    print(f"{name:<26}{m:>10.3f}{min(walls):>10.3f}{max(walls):>10.3f}{p:>10.3f}{m / mc:>8.2f}{p / pc:>11.2f}")
print("goals: window / cli at most 1.10 wall and 1.05 processor")
print("rounds (cli, offscreen, xcb):", " ".join(f"{c:.2f},{o:.2f},{x:.2f}" for c, o, x in zip(cli, off, xcb)))
PY
