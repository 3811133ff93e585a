#!/usr/bin/env bash
# Checks that twinfind-cli's results are those of an earlier revision, byte for byte:
# the same rows in the same order, the same four counters and the same final status.
# Both are release builds; each tree is searched by the old one, then at once by the
# new one, so that a tree changing under them (/usr during an upgrade) shows as little
# as possible.
#
#   bench/same_results.sh [--trees "realistic chain rising usr"] [BASE_REVISION]
#
# BASE_REVISION defaults to the revision that brought the comparison in, whose search
# is the plain one: expect it to take minutes on the realistic and chain trees.
set -euo pipefail
source "$(dirname "$0")/common.sh"

trees="realistic chain rising usr"
base=
while (($#)); do
  case "$1" in
    --trees) trees="$2"; shift 2 ;;
    -*) echo "usage: bench/same_results.sh [--trees \"realistic chain rising usr\"] [BASE_REVISION]" >&2; exit 2 ;;
    *) base="$1"; shift ;;
  esac
done
if [ -z "$base" ]; then
  base="$(git -C "$repo" log --diff-filter=A --format=%H -- engine/compare.cpp | tail -1)"
fi

install_missing cmake g++ make python3
old_src="$repo/build/bench-base/src"
rm -rf "$old_src"
mkdir -p "$old_src"
git -C "$repo" archive "$base" | tar -x -C "$old_src"
echo "bench: building twinfind-cli at $(git -C "$repo" rev-parse --short "$base") and as it is now" >&2
build_cli "$old_src" "$repo/build/bench-base/build"
build_cli "$repo" "$repo/build/bench"
old_cli="$repo/build/bench-base/build/cli/twinfind-cli"
new_cli="$repo/build/bench/cli/twinfind-cli"

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
status=0
for t in $trees; do
  path="$(tree_path "$t")"
  start=$SECONDS
  "$old_cli" --summary "$path" >"$out/old.rows" 2>"$out/old.summary"
  old_time=$((SECONDS - start))
  start=$SECONDS
  "$new_cli" --summary "$path" >"$out/new.rows" 2>"$out/new.summary"
  new_time=$((SECONDS - start))
  # The bytes a deletion would free came later to --summary: compared only when both have it.
  for side in old new; do grep -v '^bytes freed by deleting' "$out/$side.summary" >"$out/$side.counters" || true; done
  if cmp -s "$out/old.rows" "$out/new.rows" && cmp -s "$out/old.counters" "$out/new.counters"; then
    echo "$t: same results ($(grep -c . "$out/new.rows") rows; ${old_time} s before, ${new_time} s now)"
  else
    echo "$t: results DIFFER"
    diff "$out/old.counters" "$out/new.counters" | head -10 || true
    diff "$out/old.rows" "$out/new.rows" | head -20 || true
    status=1
  fi
done
exit $status
