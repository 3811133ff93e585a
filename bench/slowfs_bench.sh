#!/usr/bin/env bash
# The window on a file system that answers every call late: bench/slowfs.py mirrors a
# small tree (three folders deep, seven pairs, six files of one size) through FUSE with
# each call delayed (default 100 ms). Measures, in one run:
#   - the longest stretch without a chance to pump, and the time from Abort to the end
#     of the run (pump_gap_bench, headless);
#   - the close box: the main window searching the tree is closed part-way, offscreen and
#     under Xvfb (a WM_DELETE_WINDOW message, as a window manager sends it), and the time
#     from the close to the end of the dialog is taken (gui_search_bench --close-after).
# Goal: at most 250 ms each. Root or a user allowed to mount FUSE file systems.
#
#   bench/slowfs_bench.sh [--delay-ms N] [--closes "1500 4000 9000 14000"]
set -euo pipefail
source "$(dirname "$0")/common.sh"

delay=100
closes="1500 4000 9000 14000"
while (($#)); do
  case "$1" in
    --delay-ms) delay="$2"; shift 2 ;;
    --closes) closes="$2"; shift 2 ;;
    *) echo "usage: bench/slowfs_bench.sh [--delay-ms N] [--closes \"MS ...\"]" >&2; exit 2 ;;
  esac
done

install_missing fuse3 python3-fusepy xvfb xauth
build="$repo/build/gui-bench"
build_release "$build" pump_gap_bench gui_search_bench

src="$data/slowsrc"
mnt="$data/slowmnt"
rm -rf "$src"
mkdir -p "$src" "$mnt"
/usr/bin/python3 - "$src" <<'PY'
import os, random, sys
root = sys.argv[1]
for i in range(7):
    content = random.Random(100 + i).randbytes(300_000 if i == 0 else 2000 + i)
    for d in ("a", "b/deep"):
        os.makedirs(os.path.join(root, d), exist_ok=True)
        open(os.path.join(root, d, f"f{i}"), "wb").write(content)
os.makedirs(os.path.join(root, "c/x/y"), exist_ok=True)
for i in range(6):
    open(os.path.join(root, "c/x/y", f"s{i}"), "wb").write(bytes([i]) * 5000)
PY

fusermount3 -u "$mnt" 2>/dev/null || true
/usr/bin/python3 "$bench_dir/slowfs.py" "$src" "$mnt" --delay-ms "$delay" >"$data/slowfs.log" 2>&1 &
fs_pid=$!
cleanup() { fusermount3 -u "$mnt" 2>/dev/null || umount -l "$mnt" 2>/dev/null || true; wait "$fs_pid" 2>/dev/null || true; }
trap cleanup EXIT
for _ in $(seq 50); do mountpoint -q "$mnt" && break; sleep 0.1; done
mountpoint -q "$mnt" || { cat "$data/slowfs.log" >&2; echo "slowfs: could not mount $mnt" >&2; exit 1; }

echo "slow file system: every call ${delay} ms late; tree of $(find "$src" -type f | wc -l) files"
printf "%-28s %s\n" "measure" "ms"
gap="$("$build/bench/pump_gap_bench" "$mnt" 1)"
printf "%-28s %s\n" "longest stretch, no pump" "$(awk '$1 == "search" {print $3}' <<<"$gap")"
printf "%-28s %s\n" "Abort to end of run" "$(awk '$1 == "abort" {print $2}' <<<"$gap")"
for platform in offscreen xcb; do
  for ms in $closes; do
    if [ "$platform" = xcb ]; then
      out="$(xvfb-run -a "$build/bench/gui_search_bench" --close-after "$ms" "$mnt" 2>/dev/null)"
    else
      out="$(QT_QPA_PLATFORM=offscreen "$build/bench/gui_search_bench" --close-after "$ms" "$mnt" 2>/dev/null)"
    fi
    printf "%-28s %s\n" "close box at ${ms} ms, $platform" "$(awk '$1 == "close" {print $2}' <<<"$out")"
  done
done
