#!/usr/bin/env bash
# The test command: check the layers and the format, set up, build with sanitizers and
# warnings as errors, run every test on the offscreen platform.
# Run as root (as CI runs it), the tests labelled "unprivileged" (permission cases, see
# tests/CMakeLists.txt) run as the user nobody, every other test as root.
set -euo pipefail
cd "$(dirname "$0")/.."
# The layers first: an include that points up fails here in a second, before any build.
scripts/install-missing.sh python3
scripts/check_layers.sh
# One format (.clang-format); scripts/check_format.sh --fix applies it.
scripts/check_format.sh
scripts/setup.sh test
export QT_QPA_PLATFORM=offscreen
# Tests never see the user's own trash or configuration.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
isolate() {  # HOME and the XDG folders under $1
  export XDG_DATA_HOME="$1/data" XDG_CONFIG_HOME="$1/config" XDG_CACHE_HOME="$1/cache"
  export HOME="$1/home"
  mkdir -p "$HOME" "$XDG_CACHE_HOME"
}
isolate "$scratch"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
lsan_supp="$PWD/tests/lsan.supp"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$lsan_supp:print_suppressions=0}"

if [ "$(id -u)" -ne 0 ]; then
  exec ctest --test-dir build/test --output-on-failure -j "$(nproc)" "$@"
fi

status=0
ctest --test-dir build/test --output-on-failure -j "$(nproc)" -LE unprivileged "$@" || status=$?

# The permission cases, as nobody. The build tree may lie where nobody cannot reach it (a
# clone under /root), so the list of these tests is written anew into a folder of nobody's
# own, with copies of their programs; ctest keeps its logs there too.
user="$scratch/nobody"
mkdir -p "$user/ctest" "$user/bin"
ctest --test-dir build/test -N -L unprivileged --show-only=json-v1 "$@" >"$user/tests.json"
count="$(python3 - "$user" <<'PY'
import json, os, shutil, sys

user = sys.argv[1]
tests = json.load(open(os.path.join(user, "tests.json")))["tests"]
kept = ("ENVIRONMENT", "SKIP_REGULAR_EXPRESSION", "LABELS", "TIMEOUT")


def arg(s):
    return "[==[" + str(s) + "]==]"


copies = {}
lines = []
for t in tests:
    exe, *args = t["command"]
    if exe not in copies:
        copies[exe] = os.path.join(user, "bin", "%d-%s" % (len(copies), os.path.basename(exe)))
        shutil.copy2(exe, copies[exe])
    lines.append("add_test(%s %s)" % (arg(t["name"]), " ".join(arg(a) for a in [copies[exe]] + args)))
    props = ["WORKING_DIRECTORY " + arg(user)]
    for p in t.get("properties", []):
        if p["name"] in kept:
            value = p["value"] if isinstance(p["value"], list) else [p["value"]]
            props.append("%s %s" % (p["name"], arg(";".join(str(v) for v in value))))
    lines.append("set_tests_properties(%s PROPERTIES %s)" % (arg(t["name"]), " ".join(props)))
with open(os.path.join(user, "ctest", "CTestTestfile.cmake"), "w") as f:
    f.write("\n".join(lines) + "\n")
print(len(tests))
PY
)"
if [ "$count" -gt 0 ]; then
  cp tests/lsan.supp "$user/lsan.supp"
  LSAN_OPTIONS="${LSAN_OPTIONS//"$lsan_supp"/"$user/lsan.supp"}"
  isolate "$user/scratch"
  chown -R nobody:nogroup "$user"
  chmod 755 "$scratch"
  setpriv --reuid=nobody --regid=nogroup --clear-groups \
    ctest --test-dir "$user/ctest" --output-on-failure -j "$(nproc)" || status=$?
fi
exit "$status"
