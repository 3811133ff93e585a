#!/usr/bin/env bash
# The window's answer time during a search: the longest stretch in which the engine
# neither updates a status line nor asks the front to pump, and the time from an abort to
# the end of the run, on a warm cache (goals: at most 50 ms and 100 ms). The window itself
# polls the window system at most every 4 ms on top of that. The longest stretch is also
# given in the search thread's processor time: on a loaded machine the wall-clock figure
# includes the time the thread waited for a processor.
#
#   bench/pump_gap_bench.sh [--rounds N] [--trees "chain100k bigpair realistic usr"]
#
# chain100k: 100,000 different files of one size; bigpair: two identical 2 GiB files;
# realistic: 60,000 files as bench/run_bench.sh makes them; usr: /usr. The trees are made
# once under $TWINFIND_BENCH_DIR (default: $TMPDIR/twinfind-bench). Builds in build/gui-bench.
set -euo pipefail
source "$(dirname "$0")/common.sh"

rounds=3
trees="chain100k bigpair realistic usr"
while (($#)); do
  case "$1" in
    --rounds) rounds="$2"; shift 2 ;;
    --trees) trees="$2"; shift 2 ;;
    *) echo "usage: bench/pump_gap_bench.sh [--rounds N] [--trees \"chain100k bigpair realistic usr\"]" >&2; exit 2 ;;
  esac
done

build="$repo/build/gui-bench"
build_release "$build" pump_gap_bench
gap="$build/bench/pump_gap_bench"

# bigpair: one file of random bytes and its copy, made once.
make_bigpair() {
  local dest="$data/bigpair"
  if [ -f "$dest/b.bin" ] && [ "$(cat "$data/bigpair.made" 2>/dev/null)" = "2GiB" ]; then return; fi
  echo "pump-gap: making two identical 2 GiB files in $dest" >&2
  rm -rf "$dest" "$data/bigpair.made"
  mkdir -p "$dest"
  head -c $((2 << 30)) /dev/urandom >"$dest/a.bin"
  cp "$dest/a.bin" "$dest/b.bin"
  echo 2GiB >"$data/bigpair.made"
}

# chain100k: make_corpus.py's chain kind with 100,000 files, apart from run_bench's chain.
make_chain100k() {
  local dest="$data/chain100k" recipe
  recipe="chain 100000 $(sha256sum "$corpus_script" | cut -c1-16)"
  if [ -d "$dest" ] && [ "$(cat "$data/chain100k.made" 2>/dev/null)" = "$recipe" ]; then return; fi
  echo "pump-gap: making chain100k in $dest" >&2
  rm -f "$data/chain100k.made"
  mkdir -p "$data"
  python3 "$corpus_script" chain "$dest" --files 100000 >&2
  echo "$recipe" >"$data/chain100k.made"
}

printf "%-11s %9s %20s %12s %10s %18s\n" tree "search s" "longest gap ms" "cpu gap ms" "calls" "abort ms"
for t in $trees; do
  case "$t" in
    chain100k) make_chain100k; path="$data/chain100k" ;;
    bigpair) make_bigpair; path="$data/bigpair" ;;
    *) path="$(tree_path "$t")" ;;
  esac
  "$gap" "$path" 1 >/dev/null  # warm the cache
  out="$("$gap" "$path" "$rounds")"
  # Medians over the rounds; the gap is also given as its largest.
  python3 - "$t" "$out" <<'PY'
import statistics, sys
name, out = sys.argv[1], sys.argv[2]
runs = [l.split() for l in out.splitlines()]
search = [r for r in runs if r[0] == "search"]
aborts = [float(r[1]) for r in runs if r[0] == "abort" and r[1] != "none"]
secs = statistics.median(float(r[1]) for r in search)
gaps = [float(r[2]) for r in search]
calls = statistics.median(int(r[3]) for r in search)
cpu = [float(r[4]) for r in search]
abort = f"{statistics.median(aborts):.1f} (max {max(aborts):.1f})" if aborts else "-"
gap = f"{statistics.median(gaps):.1f} (max {max(gaps):.1f})"
print(f"{name:<11} {secs:>9.3f} {gap:>20} {statistics.median(cpu):>12.1f} {calls:>10.0f} {abort:>18}")
PY
done
