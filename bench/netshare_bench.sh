#!/usr/bin/env bash
# The search on a network share: bench/slowfs.py mirrors a realistic tree through FUSE
# with every call answered late (default 2 ms) but many calls at once (--parallel), as
# an NFS or SMB share answers. twinfind-cli and jdupes search the mount in turn, rounds
# interleaved, and their groups are compared. Prints the medians and the ratio to jdupes
# (goal: at most 0.3). Root or a user allowed to mount FUSE file systems.
#
#   bench/netshare_bench.sh [--delay-ms N] [--files N] [--rounds N]
set -euo pipefail
source "$(dirname "$0")/common.sh"

delay=2
files=3000
rounds=3
while (($#)); do
  case "$1" in
    --delay-ms) delay="$2"; shift 2 ;;
    --files) files="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    *) echo "usage: bench/netshare_bench.sh [--delay-ms N] [--files N] [--rounds N]" >&2; exit 2 ;;
  esac
done

install_missing fuse3 python3-fusepy jdupes time cmake g++ make python3
echo "bench: building twinfind-cli (Release) in build/bench" >&2
build_cli "$repo" "$repo/build/bench"
cli="$repo/build/bench/cli/twinfind-cli"

src="$data/netsrc-$files"
recipe="realistic $files $(sha256sum "$corpus_script" | cut -c1-16)"
if ! [ -d "$src" ] || [ "$(cat "$src.made" 2>/dev/null)" != "$recipe" ]; then
  rm -rf "$src" "$src.made"
  python3 "$corpus_script" realistic "$src" --files "$files" >&2
  echo "$recipe" >"$src.made"
fi
mnt="$data/netmnt"
mkdir -p "$mnt"
fusermount3 -u "$mnt" 2>/dev/null || true
/usr/bin/python3 "$bench_dir/slowfs.py" "$src" "$mnt" --delay-ms "$delay" --parallel >"$data/netshare.log" 2>&1 &
fs_pid=$!
cleanup() { fusermount3 -u "$mnt" 2>/dev/null || umount -l "$mnt" 2>/dev/null || true; wait "$fs_pid" 2>/dev/null || true; }
trap cleanup EXIT
for _ in $(seq 50); do mountpoint -q "$mnt" && break; sleep 0.1; done
mountpoint -q "$mnt" || { cat "$data/netshare.log" >&2; echo "netshare: could not mount $mnt" >&2; exit 1; }

out="$(mktemp -d)"
trap 'rm -rf "$out"; cleanup' EXIT
# Same groups as jdupes (hidden files left out of jdupes' groups, as bench.py does).
"$cli" "$mnt" >"$out/ours"
jdupes -r -z -q "$mnt" >"$out/theirs"
python3 - "$out/ours" "$out/theirs" <<'PY'
import os, sys
def groups(path, drop_hidden):
    found = set()
    for block in open(path, "rb").read().split(b"\n\n"):
        files = [f for f in block.split(b"\n") if f]
        if drop_hidden:
            files = [f for f in files if not os.path.basename(f).startswith(b".")]
        if len(files) >= 2:
            found.add(frozenset(files))
    return found
a, b = groups(sys.argv[1], False), groups(sys.argv[2], True)
print(f"groups: twinfind-cli {len(a)}, jdupes {len(b)}: {'the same' if a == b else 'DIFFERENT'}")
sys.exit(0 if a == b else 1)
PY

names=(twinfind-cli jdupes)
declare -A walls
for ((r = 0; r < rounds; r++)); do
  for name in "${names[@]}"; do
    if [ "$name" = jdupes ]; then cmd=(jdupes -r -z -q "$mnt"); else cmd=("$cli" "$mnt"); fi
    t="$( { /usr/bin/time -f "%e" "${cmd[@]}" >/dev/null; } 2>&1 | tail -1)"
    walls[$name]+="$t "
  done
  echo "round $((r + 1))/$rounds: twinfind-cli $(awk '{print $NF}' <<<"${walls[twinfind-cli]}") s, jdupes $(awk '{print $NF}' <<<"${walls[jdupes]}") s" >&2
done
echo "network share: every call ${delay} ms late, in parallel; $(find "$src" -type f | wc -l) files; load $(cut -d' ' -f1-3 /proc/loadavg)"
for name in "${names[@]}"; do echo "$name ${walls[$name]}"; done | python3 -c '
import statistics, sys
rows = [line.split() for line in sys.stdin if line.strip()]
med = {r[0]: statistics.median(float(v) for v in r[1:]) for r in rows}
base = med["jdupes"]
print("program             median s  x jdupes")
for name, m in med.items():
    print(f"{name:<20}{m:>8.2f}{m / base:>10.2f}")
'
