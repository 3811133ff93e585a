#!/usr/bin/env bash
# The window's search while the user works, against the same search left alone, in one
# run, interleaved, offscreen and under Xvfb:
#   - keys: the down-arrow key pressed in the result list every 33 ms during the search
#     of 20,000 distinct files of one size (goal: at most 1.5 times the idle time);
#   - delete: the last row listed selected and "Delete Files" pressed every second during
#     the search of the realistic tree (goal: at most 2 times the idle time), each round
#     on a fresh copy of the tree (hard links: a trashed name leaves the original), the
#     trash a scratch one; every row left must name a file that is there.
# Prints medians (wall and processor time) and the ratios. Builds in build/gui-bench.
#
#   bench/handler_bench.sh [--rounds N] [--cases "keys delete"]
set -euo pipefail
source "$(dirname "$0")/common.sh"

rounds=5
cases="keys delete"
while (($#)); do
  case "$1" in
    --rounds) rounds="$2"; shift 2 ;;
    --cases) cases="$2"; shift 2 ;;
    *) echo "usage: bench/handler_bench.sh [--rounds N] [--cases \"keys delete\"]" >&2; exit 2 ;;
  esac
done

install_missing xvfb xauth cmake g++ make python3
build="$repo/build/gui-bench"
build_release "$build" gui_search_bench
gui="$build/bench/gui_search_bench"

displayfile="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$displayfile" 2>/dev/null &
xvfb=$!
scratch="$(mktemp -d "$data/handlers.XXXXXX")"
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$displayfile" "$scratch"' EXIT
for _ in $(seq 100); do [ -s "$displayfile" ] && break; sleep 0.1; done
display=":$(head -n1 "$displayfile")"

# One window search: prints "SECONDS CPUSECONDS" (and checks the delete line).
one() {  # PLATFORM TREE [OPTION MS]
  local platform="$1" tree="$2" out
  shift 2
  out="$(XDG_DATA_HOME="$scratch/data" QT_QPA_PLATFORM="$platform" DISPLAY="$display" "$gui" "$@" "$tree" 1)"
  if grep -q '^deleted' <<<"$out"; then
    read -r _ deleted _ missing < <(grep '^deleted' <<<"$out")
    if [ "$missing" != 0 ]; then echo "handler-bench: $missing rows name files that are gone" >&2; exit 1; fi
    echo "$deleted" >>"$scratch/deleted"
  fi
  awk '$1 == "gui" {print $2, $3}' <<<"$out"
}

echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
for c in $cases; do
  case "$c" in
    keys) tree="$(tree_path distinct)"; option=(--key-every 33) ;;
    delete) tree="$(tree_path realistic)"; option=(--delete-every 1000) ;;
    *) echo "handler-bench: unknown case $c" >&2; exit 2 ;;
  esac
  rm -f "$scratch/deleted"
  results=()
  for ((r = 0; r < rounds; r++)); do
    for platform in offscreen xcb; do
      for mode in idle busy; do
        target="$tree"
        if [ "$c" = delete ]; then
          rm -rf "$scratch/tree" "$scratch/data"
          cp -al "$tree" "$scratch/tree"
          target="$scratch/tree"
        fi
        if [ "$mode" = idle ]; then
          results+=("$platform $mode $(one "$platform" "$target")")
        else
          results+=("$platform $mode $(one "$platform" "$target" "${option[@]}")")
        fi
      done
    done
  done
  echo "case $c: ${option[*]} on $tree; load average now $(cut -d' ' -f1-3 /proc/loadavg)"
  if [ -s "$scratch/deleted" ]; then echo "files deleted during each search: $(tr '\n' ' ' <"$scratch/deleted")"; fi
  printf '%s\n' "${results[@]}" | python3 -c '
import statistics, sys
walls, cpus = {}, {}
for line in sys.stdin:
    platform, mode, wall, cpu = line.split()
    walls.setdefault((platform, mode), []).append(float(wall))
    cpus.setdefault((platform, mode), []).append(float(cpu))
print("platform     idle s   busy s  x idle  idle cpu  busy cpu  x idle")
for platform in ("offscreen", "xcb"):
    wi, wb = statistics.median(walls[(platform, "idle")]), statistics.median(walls[(platform, "busy")])
    ci, cb = statistics.median(cpus[(platform, "idle")]), statistics.median(cpus[(platform, "busy")])
    print(f"{platform:<10}{wi:>9.3f}{wb:>9.3f}{wb / wi:>8.2f}{ci:>10.3f}{cb:>10.3f}{cb / ci:>8.2f}")
'
done
