#!/usr/bin/env bash
# Auto Select and the removal of many result rows at once, in the main window, on the
# offscreen platform and under Xvfb (xcb): the rows a delete took (2/3 of the rows),
# RemoveMarked, "Clear", and the emptying of the list at a new search, on lists of groups
# of a header and 2 to 4 file rows. Prints the medians per operation, the call alone and
# with the repaint that follows (goal: the taken rows of 300,000 gone within 1 s).
#
#   bench/list_removal_bench.sh [--rounds N] [--rows "60000 300000 1000000"] [--build DIR]
#
# Builds list_removal_bench (Release) in DIR, by default build/list-bench.
set -euo pipefail
source "$(dirname "$0")/common.sh"

rounds=3
rows="60000 300000 1000000"
build="$repo/build/list-bench"
while (($#)); do
  case "$1" in
    --rounds) rounds="$2"; shift 2 ;;
    --rows) rows="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    *) echo "usage: bench/list_removal_bench.sh [--rounds N] [--rows \"60000 300000 1000000\"] [--build DIR]" >&2; exit 2 ;;
  esac
done

install_missing xvfb xauth
build_release "$build" list_removal_bench
prog="$build/bench/list_removal_bench"

# The window never sees the user's own configuration or trash.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config"
export XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p "$HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

echo "list-bench: offscreen" >&2
QT_QPA_PLATFORM=offscreen "$prog" --rows "$rows" --rounds "$rounds" 2>/dev/null | sed 's/^/offscreen /' >"$scratch/times"
echo "list-bench: Xvfb" >&2
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" env QT_QPA_PLATFORM=xcb \
  "$prog" --rows "$rows" --rounds "$rounds" 2>/dev/null | sed 's/^/xcb /' >>"$scratch/times"

python3 - "$scratch/times" <<'PY'
import collections, statistics, sys
calls = collections.defaultdict(list)
drawn = collections.defaultdict(list)
for line in open(sys.argv[1]):
    platform, rows, op, seconds, events, _left = line.split()
    key = (int(rows), op, platform)
    calls[key].append(float(seconds))
    drawn[key].append(float(seconds) + float(events))
names = {"append": "append (as a search does)", "autoselect": "Auto Select",
         "taken": "RemoveSelectedTaken, 2/3 taken", "marked": "RemoveMarked",
         "clear": "Clear", "search": "new search (list emptied)"}
print(f"{'rows':>9}  {'operation':<32}{'offscreen s':>12}{'+ repaint':>11}{'Xvfb s':>10}{'+ repaint':>11}")
for rows in sorted({k[0] for k in calls}):
    for op in names:
        cells = []
        for platform in ("offscreen", "xcb"):
            key = (rows, op, platform)
            if key not in calls:
                cells += ["-", "-"]
                continue
            cells += [f"{statistics.median(calls[key]):.3f}", f"{statistics.median(drawn[key]):.3f}"]
        if cells != ["-"] * 4:
            print(f"{rows:>9}  {names[op]:<32}{cells[0]:>12}{cells[1]:>11}{cells[2]:>10}{cells[3]:>11}")
PY
