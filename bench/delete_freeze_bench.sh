#!/usr/bin/env bash
# How the main window answers while "Delete Files" proves large files: a folder of two
# identical files of SIZE (sparse by default: their pages cost no disk, only the copy
# into the program, the case that froze the window for seconds), searched, touched so
# that the proof reads them again, then deleted. Offscreen and under Xvfb: the longest
# stretch without a repaint, and the time from Cancel (pressed after 300 ms) to the end.
#
#   bench/delete_freeze_bench.sh [--size 4G] [--rounds N] [--written]
#     --written: files of real random bytes instead of sparse ones, read from a cold
#                cache when run as root
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/common.sh"

size=4G
rounds=3
written=0
while (($#)); do
  case "$1" in
    --size) size="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --written) written=1; shift ;;
    *) echo "usage: bench/delete_freeze_bench.sh [--size 4G] [--rounds N] [--written]" >&2; exit 2 ;;
  esac
done

install_missing xvfb
build="$repo/build/delete-bench"
build_release "$build" delete_freeze_bench
bin="$build/bench/delete_freeze_bench"
folder="$data/delete-freeze"
scratch="$data/delete-freeze-trash"
trap 'rm -rf "$folder" "$scratch"; [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true' EXIT

make_files() {
  rm -rf "$folder"
  mkdir -p "$folder"
  if [ "$written" = 1 ]; then
    head -c "$size" /dev/urandom >"$folder/a.bin"
    cp "$folder/a.bin" "$folder/b.bin"
    sync
    if [ "$(id -u)" = 0 ]; then echo 3 >/proc/sys/vm/drop_caches; fi
  else
    truncate -s "$size" "$folder/a.bin" "$folder/b.bin"
  fi
}

displayfile="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$displayfile" 2>/dev/null &
xvfb=$!
for _ in $(seq 50); do [ -s "$displayfile" ] && break; sleep 0.1; done
display=":$(cat "$displayfile")"
rm -f "$displayfile"

results="$(mktemp)"
for ((i = 1; i <= rounds; i++)); do
  for platform in offscreen xcb; do
    for cancel in none 300; do
      make_files
      rm -rf "$scratch" && mkdir -p "$scratch"
      args=("$folder")
      [ "$cancel" != none ] && args+=(--cancel-after "$cancel")
      line="$(XDG_DATA_HOME="$scratch" DISPLAY="$display" QT_QPA_PLATFORM="$platform" "$bin" "${args[@]}")"
      echo "$platform cancel=$cancel $line" | tee -a "$results"
    done
  done
done
python3 - "$results" <<'PY'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    platform, cancel, secs, gap, paints, shown, cancel_ms = line.split()
    rows.setdefault((platform, cancel), []).append((float(secs), float(gap), int(shown), float(cancel_ms)))
for (platform, cancel), r in sorted(rows.items()):
    print("%-9s %-11s delete %.2f s  longest gap without a repaint: median %.0f ms, max %.0f ms  progress shown %d/%d%s" % (
        platform, cancel, statistics.median(x[0] for x in r), statistics.median(x[1] for x in r),
        max(x[1] for x in r), sum(x[2] for x in r), len(r),
        "  Cancel to end: median %.0f ms, max %.0f ms" % (statistics.median(x[3] for x in r), max(x[3] for x in r))
        if cancel != "cancel=none" else ""))
PY
rm -f "$results"
