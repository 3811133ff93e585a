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

# build_release BUILD TARGET...: a release build of this tree's targets, the window
# included, in BUILD; the log goes to BUILD/build.log and is shown only when it fails.
build_release() {
  local out="$1"
  shift
  mkdir -p "$out"
  echo "bench: building $* (Release) in $out" >&2
  if ! { cmake -S "$repo" -B "$out" -DCMAKE_BUILD_TYPE=Release -DTWINFIND_SANITIZE=OFF -DTWINFIND_TESTS=OFF &&
         cmake --build "$out" --target "$@" -j 2; } >"$out/build.log" 2>&1; then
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
    python3 "$script" "${kind%%-*}" "$dest" --files "$files" >&2
  fi
  echo "$recipe" >"$data/$kind.made"
}

# make_shape SHAPE FILES: a tree of make_shapes.py under $data/SHAPE-FILES, made unless
# the same recipe made it; prints its path.
make_shape() {
  local shape="$1" files="$2" dest="$data/$1-$2" recipe
  recipe="$shape $files $(sha256sum "$bench_dir/make_shapes.py" | cut -c1-16)"
  mkdir -p "$data"
  if ! [ -d "$dest" ] || [ "$(cat "$dest.made" 2>/dev/null)" != "$recipe" ]; then
    echo "bench: making $shape ($files files) in $dest" >&2
    rm -f "$dest.made"
    python3 "$bench_dir/make_shapes.py" "$shape" "$dest" --files "$files" >&2
    echo "$recipe" >"$dest.made"
  fi
  echo "$dest"
}

# tree_path NAME: makes the named tree when it is one of ours, and prints its path.
# The one-size shapes and the chain take a file count after a dash (pairs-80000,
# chain-100000); without, the shapes hold 20,000 files and the chain 3,000.
tree_path() {
  case "$1" in
    realistic) make_tree realistic 60000 ;;
    chain) make_tree chain 3000 ;;
    chain-[0-9]*) make_tree "$1" "${1#*-}" ;;
    rising) make_tree rising 20000 ;;
    scale) make_tree scale 1000000 ;;
    usr) echo /usr; return ;;
    pairs | prefix | onebyte | distinct | identical) make_shape "$1" 20000; return ;;
    pairs-[0-9]* | prefix-[0-9]* | onebyte-[0-9]* | distinct-[0-9]* | identical-[0-9]*)
      make_shape "${1%%-*}" "${1#*-}"; return ;;
    *) echo "bench: unknown tree $1" >&2; return 2 ;;
  esac
  echo "$data/$1"
}
