#!/usr/bin/env bash
# Times a release twinfind-cli beside jdupes, fdupes, rdfind and a floor (find, then cat
# of the grouped files) on the same trees, in one run, on a warm cache and, as root, on
# a cold one (the page cache dropped before every run; other processes on the machine
# lose their cache too). Checks that its groups equal jdupes' on the realistic tree.
# Prints one table (medians, ratios to jdupes and to the cold floor, peak resident set).
#
#   bench/run_bench.sh [--rounds N] [--timeout SECONDS] [--trees "realistic chain rising usr"]
#                      [--programs "twinfind-cli jdupes fdupes rdfind floor"]
#                      [--cold-trees "realistic"] [--cold-rounds N]
#
# The tree "scale" (1,000,000 small files, bench/make_scale_tree.py) is not in the
# default set: it takes minutes to make and to search, e.g.
#   bench/run_bench.sh --trees scale --rounds 1 --cold-trees "" --programs "twinfind-cli jdupes"
#
# The trees are made once under $TWINFIND_BENCH_DIR (default: $TMPDIR/twinfind-bench)
# and reused while their recipe is unchanged. The build goes to build/bench.
set -euo pipefail
source "$(dirname "$0")/common.sh"

rounds=5
timeout=600
trees="realistic chain rising usr"
programs="twinfind-cli jdupes fdupes rdfind floor"
cold_trees="realistic"
cold_rounds=3
while (($#)); do
  case "$1" in
    --rounds) rounds="$2"; shift 2 ;;
    --timeout) timeout="$2"; shift 2 ;;
    --trees) trees="$2"; shift 2 ;;
    --programs) programs="$2"; shift 2 ;;
    --cold-trees) cold_trees="$2"; shift 2 ;;
    --cold-rounds) cold_rounds="$2"; shift 2 ;;
    *) echo "usage: bench/run_bench.sh [--rounds N] [--timeout SECONDS] [--trees \"realistic chain rising usr scale\"]" \
            "[--programs LIST] [--cold-trees LIST] [--cold-rounds N]" >&2; exit 2 ;;
  esac
done

install_missing jdupes fdupes rdfind time findutils cmake g++ make python3
echo "bench: building twinfind-cli (Release) in build/bench" >&2
build_cli "$repo" "$repo/build/bench"
cli="$repo/build/bench/cli/twinfind-cli"

args=()
check=()
for t in $trees; do
  path="$(tree_path "$t")"
  args+=("$t=$path")
  if [ "$t" = realistic ]; then check=(--check "$path"); fi
done

echo "Machine: $(nproc) cores, $(lscpu | sed -n 's/^Model name:[[:space:]]*//p' | head -1)," \
  "$(free -g | awk '/^Mem:/ {print $2}') GiB memory; jdupes $(jdupes -v | awk 'NR==1 {print $2}')," \
  "fdupes $(fdupes -v | awk '{print $2}'), rdfind $(rdfind -v | awk '{print $NF}')"
python3 "$bench_dir/bench.py" --cli "$cli" --rounds "$rounds" --timeout "$timeout" "${check[@]}" \
  --programs "$programs" --cold-trees "$cold_trees" --cold-rounds "$cold_rounds" "${args[@]}"
