#!/usr/bin/env bash
# Times a release twinfind-cli beside jdupes and beside bench/floor.c, the least a
# duplicate finder must do (plain calls, and with io_uring), in one run: the programs take
# turns round by round, in an order that turns each round; the table gives the median of
# each and the ratios between them. Warm (after one warm-up run each) on every tree; as
# root also cold on some, the page cache dropped before every run (other processes on the
# machine lose their cache too), where the floor also runs with two reader threads.
# Checks first that the floor's groups equal jdupes' on realistic and pairs, and stops if
# they do not.
#
#   bench/floor_bench.sh [--rounds N] [--cold-rounds N] [--timeout SECONDS]
#                        [--trees "realistic pairs prefix copies usr chain-100000"]
#                        [--cold-trees "realistic pairs"]
#
# copies: three copies of /usr/include in one folder. Every program is given the same
# work: empty files are grouped (twinfind-cli does by default; jdupes and the floor with
# -z), hidden files are searched by jdupes and the floor and not by twinfind-cli.
# The trees are made once under $TWINFIND_BENCH_DIR (default: $TMPDIR/twinfind-bench) and
# reused; twinfind-cli builds in build/bench and the floor in build/gui-bench.
set -euo pipefail
source "$(dirname "$0")/common.sh"

rounds=5
cold_rounds=
timeout=600
trees="realistic pairs prefix copies usr chain-100000"
cold_trees="realistic pairs"
while (($#)); do
  case "$1" in
    --rounds) rounds="$2"; shift 2 ;;
    --cold-rounds) cold_rounds="$2"; shift 2 ;;
    --timeout) timeout="$2"; shift 2 ;;
    --trees) trees="$2"; shift 2 ;;
    --cold-trees) cold_trees="$2"; shift 2 ;;
    *) echo "usage: bench/floor_bench.sh [--rounds N] [--cold-rounds N] [--timeout SECONDS]" \
            "[--trees LIST] [--cold-trees LIST]" >&2; exit 2 ;;
  esac
done

install_missing jdupes time cmake g++ make pkg-config python3 liburing-dev libxxhash-dev
echo "bench: building twinfind-cli (Release) in build/bench" >&2
build_cli "$repo" "$repo/build/bench"
build_release "$repo/build/gui-bench" floor
cli="$repo/build/bench/cli/twinfind-cli"
floor="$repo/build/gui-bench/bench/floor"

# copies: made once; /usr/include may change later, the tree stays a fair one.
copies_path() {
  local dest="$data/copies"
  if ! [ -d "$dest" ] || [ "$(cat "$data/copies.made" 2>/dev/null)" != "copies 3" ]; then
    echo "bench: making copies (3 copies of /usr/include) in $dest" >&2
    rm -rf "$dest" "$data/copies.made"
    mkdir -p "$dest"
    for i in 1 2 3; do cp -a /usr/include "$dest/include-$i"; done
    echo "copies 3" >"$data/copies.made"
  fi
  echo "$dest"
}

args=()
for t in realistic pairs $trees $cold_trees; do
  case " ${args[*]} " in *" $t="*) continue ;; esac
  if [ "$t" = copies ]; then path="$(copies_path)"; else path="$(tree_path "$t")"; fi
  args+=("$t=$path")
done

machine="Machine: $(nproc) cores, $(lscpu | sed -n 's/^Model name:[[:space:]]*//p' | head -1),"
machine+=" $(free -g | awk '/^Mem:/ {print $2}') GiB memory, kernel $(uname -r);"
machine+=" jdupes $(jdupes -v | awk 'NR==1 {print $2}'), twinfind $(git -C "$repo" rev-parse --short HEAD)"
echo "$machine" >&2

python3 - "$bench_dir" "$cli" "$floor" "$rounds" "${cold_rounds:-$rounds}" "$timeout" \
  "$trees" "$cold_trees" "$machine" "${args[@]}" <<'EOF'
import os, statistics, sys

bench_dir, cli, floor, rounds, cold_rounds, timeout, trees, cold_trees, machine = sys.argv[1:10]
paths = dict(a.split("=", 1) for a in sys.argv[10:])
sys.path.insert(0, bench_dir)
import bench  # noqa: E402  run_once, time_tree, drop_caches, read_groups

rounds, cold_rounds, timeout = int(rounds), int(cold_rounds), float(timeout)
JDUPES = ["jdupes", "-r", "-z", "-q"]
WARM = [("floor", [floor, "-z"]), ("floor --uring", [floor, "-z", "--uring"]),
        ("twinfind-cli", [cli]), ("jdupes", JDUPES)]
COLD = WARM[:2] + [("floor --threads 2", [floor, "-z", "--threads", "2"])] + WARM[2:]
WARM_RATIOS = [("twinfind-cli", "floor"), ("twinfind-cli", "jdupes"), ("floor", "jdupes"),
               ("floor --uring", "jdupes")]
COLD_RATIOS = [("twinfind-cli", "jdupes"), ("twinfind-cli", "floor --uring"),
               ("twinfind-cli", "floor --threads 2"), ("floor --uring", "jdupes")]


def log(msg):
    print(msg, file=sys.stderr, flush=True)


def load():
    return " ".join(open("/proc/loadavg").read().split()[:3])


def check(name):
    """The floor's groups against jdupes' (hidden files included in both)."""
    import subprocess
    tree = paths[name]
    ours = subprocess.run([floor, "-z", tree], stdout=subprocess.PIPE, check=True).stdout
    theirs = subprocess.run(JDUPES + [tree], stdout=subprocess.PIPE, check=True).stdout
    a, b = bench.read_groups(ours, False), bench.read_groups(theirs, False)
    if a != b:
        log(f"groups: floor and jdupes DIFFER on {name}: {len(a)} against {len(b)} groups")
        sys.exit(1)
    return f"Groups: floor and jdupes agree on {name}: {len(a)} groups, {sum(map(len, a))} files"


def table(title, results, programs, ratios):
    head = ["Tree"] + programs + [f"{a} / {b}" for a, b in ratios]
    lines = [title, "", "| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    for name, (walls, _, failed) in results:
        med = {p: statistics.median(walls[p]) for p in programs if walls.get(p)}
        cells = [f"{med[p]:.3f} s" if p in med else failed.get(p, "-") for p in programs]
        cells += [f"{med[a] / med[b]:.2f}" if a in med and b in med else "-" for a, b in ratios]
        lines.append(f"| {name} | " + " | ".join(cells) + " |")
    return "\n".join(lines)


start_load = load()
checks = [check(t) for t in ("realistic", "pairs") if t in paths]
for line in checks:
    log(line)
warm = [(t, bench.time_tree(t, paths[t], WARM, rounds, timeout, log)) for t in trees.split()]
cold, cold_note = [], ""
if cold_trees.split():
    if bench.can_drop_caches():
        for t in cold_trees.split():
            log(f"{t}: cold")
            cold.append((t, bench.time_tree(t, paths[t], COLD, cold_rounds, timeout, log, cold=True)))
    else:
        cold_note = "Cold: skipped, dropping the page cache needs root."

print(f"{machine}; load average {start_load} at the start, {load()} at the end")
print("\n".join(checks))
print()
print(table(f"Warm, median of {rounds} rounds after a warm-up run:", warm,
            [p for p, _ in WARM], WARM_RATIOS))
if cold:
    print()
    print(table(f"Cold (page cache dropped before every run), median of {cold_rounds} rounds:",
                cold, [p for p, _ in COLD], COLD_RATIOS))
elif cold_note:
    print(cold_note)
EOF
