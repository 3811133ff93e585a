# Shared by the benchmark scripts: the build of a release twinfind-cli from a source
# tree, and the trees the benchmark runs on. Sourced, not run.

bench_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$bench_dir/.." && pwd)"
corpus_script="$bench_dir/make_corpus.py"
data="${TWINFIND_BENCH_DIR:-${TMPDIR:-/tmp}/twinfind-bench}"

# Installs the named distribution packages that are missing.
install_missing() {
  "$repo/scripts/install-missing.sh" "$@"
}

# build_cli SOURCE BUILD: a release twinfind-cli from SOURCE in BUILD, without the GUI
# and the tests; the log goes to BUILD/build.log and is shown only when the build fails.
build_cli() {
  local src="$1" out="$2"
  mkdir -p "$out"
  if ! { cmake -S "$src" -B "$out" -DCMAKE_BUILD_TYPE=Release \
           -DTWINFIND_GUI=OFF -DTWINFIND_TESTS=OFF -DTWINFIND_SANITIZE=OFF &&
         cmake --build "$out" --target twinfind-cli -j 2; } >"$out/build.log" 2>&1; then
    cat "$out/build.log" >&2
    return 1
  fi
}

# make_tree KIND FILES: the tree under $data, made unless the same recipe made it. The
# kind "scale" comes from our own make_scale_tree.py, the others from the corpus maker.
make_tree() {
  local kind="$1" files="$2" dest="$data/$1"
  local script="$corpus_script" recipe
  if [ "$kind" = scale ]; then script="$bench_dir/make_scale_tree.py"; fi
  recipe="$kind $files $(sha256sum "$script" | cut -c1-16)"
  mkdir -p "$data"
  if [ -d "$dest" ] && [ "$(cat "$data/$kind.made" 2>/dev/null)" = "$recipe" ]; then
    return
  fi
  echo "bench: making $kind ($files files) in $dest" >&2
  rm -f "$data/$kind.made"
  if [ "$kind" = scale ]; then
    python3 "$script" "$dest" --files "$files" >&2
  else
    python3 "$script" "$kind" "$dest" --files "$files" >&2
  fi
  echo "$recipe" >"$data/$kind.made"
}

# tree_path NAME: makes the named tree when it is one of ours, and prints its path.
tree_path() {
  case "$1" in
    realistic) make_tree realistic 60000 ;;
    chain) make_tree chain 3000 ;;
    rising) make_tree rising 20000 ;;
    scale) make_tree scale 1000000 ;;
    usr) echo /usr; return ;;
    *) echo "bench: unknown tree $1" >&2; return 2 ;;
  esac
  echo "$data/$1"
}
