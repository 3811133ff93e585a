#!/usr/bin/env bash
# Times a release twinfind-cli beside jdupes, fdupes and rdfind on the same trees, in
# one run, on a warm cache, and checks that its groups equal jdupes' on the realistic
# tree. Prints one table (medians, ratio to jdupes, peak resident set).
#
#   bench/run_bench.sh [--rounds N] [--timeout SECONDS] [--trees "realistic chain rising usr"]
#
# The trees are made once under $TWINFIND_BENCH_DIR (default: $TMPDIR/twinfind-bench)
# and reused while their recipe is unchanged. The build goes to build/bench.
set -euo pipefail
source "$(dirname "$0")/common.sh"

rounds=5
timeout=600
trees="realistic chain rising usr"
while (($#)); do
  case "$1" in
    --rounds) rounds="$2"; shift 2 ;;
    --timeout) timeout="$2"; shift 2 ;;
    --trees) trees="$2"; shift 2 ;;
    *) echo "usage: bench/run_bench.sh [--rounds N] [--timeout SECONDS] [--trees \"realistic chain rising usr\"]" >&2; exit 2 ;;
  esac
done

install_missing jdupes fdupes rdfind time cmake g++ make python3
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
python3 "$bench_dir/bench.py" --cli "$cli" --rounds "$rounds" --timeout "$timeout" "${check[@]}" "${args[@]}"
