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
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/.." && pwd)"
corpus_script="$here/../../shared/make_corpus.py"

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

# The peers, and what the build needs, from the distribution when missing.
missing=()
for p in jdupes fdupes rdfind time cmake g++ make python3; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "bench: installing ${missing[*]}" >&2
  if [ "$(id -u)" -eq 0 ]; then SUDO=; else SUDO=sudo; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

echo "bench: building twinfind-cli (Release) in build/bench" >&2
mkdir -p "$repo/build/bench"
build_log="$repo/build/bench/build.log"
if ! { cmake -S "$repo" -B "$repo/build/bench" -DCMAKE_BUILD_TYPE=Release \
         -DTWINFIND_GUI=OFF -DTWINFIND_TESTS=OFF -DTWINFIND_SANITIZE=OFF &&
       cmake --build "$repo/build/bench" --target twinfind-cli -j 2; } >"$build_log" 2>&1; then
  cat "$build_log" >&2
  exit 1
fi
cli="$repo/build/bench/cli/twinfind-cli"

data="${TWINFIND_BENCH_DIR:-${TMPDIR:-/tmp}/twinfind-bench}"
mkdir -p "$data"

# Makes tree $1 with $2 files unless the same recipe already made it.
make_tree() {
  local kind="$1" files="$2" dest="$data/$1"
  local recipe
  recipe="$kind $files $(sha256sum "$corpus_script" | cut -c1-16)"
  if [ -d "$dest" ] && [ "$(cat "$data/$kind.made" 2>/dev/null)" = "$recipe" ]; then
    return
  fi
  echo "bench: making $kind ($files files) in $dest" >&2
  rm -f "$data/$kind.made"
  python3 "$corpus_script" "$kind" "$dest" --files "$files" >&2
  echo "$recipe" >"$data/$kind.made"
}

args=()
check=()
for t in $trees; do
  case "$t" in
    realistic) make_tree realistic 60000; args+=("realistic=$data/realistic"); check=(--check "$data/realistic") ;;
    chain) make_tree chain 3000; args+=("chain=$data/chain") ;;
    rising) make_tree rising 20000; args+=("rising=$data/rising") ;;
    usr) args+=("usr=/usr") ;;
    *) echo "bench: unknown tree $t" >&2; exit 2 ;;
  esac
done

echo "Machine: $(nproc) cores, $(lscpu | sed -n 's/^Model name:[[:space:]]*//p' | head -1)," \
  "$(free -g | awk '/^Mem:/ {print $2}') GiB memory; jdupes $(jdupes -v | awk 'NR==1 {print $2}')," \
  "fdupes $(fdupes -v | awk '{print $2}'), rdfind $(rdfind -v | awk '{print $NF}')"
python3 "$here/bench.py" --cli "$cli" --rounds "$rounds" --timeout "$timeout" "${check[@]}" "${args[@]}"
