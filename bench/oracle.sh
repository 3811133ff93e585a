#!/usr/bin/env bash
# Checks twinfind-cli against jdupes on a generated tree: both must list the same groups
# of identical files, compared as sets of files. jdupes also lists hidden files, which
# Twinfind never indexes: they are taken out of its groups, and groups left with fewer
# than two files are dropped.
#   bench/oracle.sh [FILES]    (default 20000 files)
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$PWD"
files="${1:-20000}"
corpus_script="$repo/bench/make_corpus.py"

scripts/install-missing.sh jdupes python3

cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DTWINFIND_TESTS=OFF -DTWINFIND_GUI=OFF >/dev/null
cmake --build build/bench -j2 --target twinfind-cli >/dev/null
cli="$repo/build/bench/cli/twinfind-cli"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 "$corpus_script" realistic "$work/tree" --files "$files"

jdupes -r -z -q "$work/tree" >"$work/jdupes.txt"
start=$(date +%s.%N)
"$cli" --summary "$work/tree" >"$work/twinfind.txt" 2>"$work/summary.txt"
end=$(date +%s.%N)
sed 's/^/twinfind-cli: /' "$work/summary.txt"
echo "twinfind-cli: $(python3 -c "print(f'{$end - $start:.2f}')") s"

python3 - "$work/jdupes.txt" "$work/twinfind.txt" <<'PY'
import os, sys

def groups(path, drop_hidden):
    out, cur = set(), []
    with open(path, "rb") as f:
        lines = f.read().split(b"\n")
    for line in lines + [b""]:
        if line:
            cur.append(os.path.normpath(line))
            continue
        if drop_hidden:
            cur = [p for p in cur if not os.path.basename(p).startswith(b".")]
        if len(cur) >= 2:
            out.add(frozenset(cur))
        cur = []
    return out

want = groups(sys.argv[1], True)
got = groups(sys.argv[2], False)
print(f"jdupes: {len(want)} groups, {sum(map(len, want))} files; "
      f"twinfind-cli: {len(got)} groups, {sum(map(len, got))} files")
if want == got:
    print("PASS")
    sys.exit(0)
for g in sorted(want - got, key=sorted)[:5]:
    print("only jdupes:", sorted(p.decode(errors="replace") for p in g))
for g in sorted(got - want, key=sorted)[:5]:
    print("only twinfind-cli:", sorted(p.decode(errors="replace") for p in g))
print("FAIL")
sys.exit(1)
PY
