#!/usr/bin/env bash
# Shows the window layer's demo dialog on a virtual X server and saves a screenshot.
#   scripts/demo_screenshot.sh [OUTPUT.png]     (default: build/demo/window_demo.png)
# Installs what is missing (Xvfb, a window manager for the frame, ImageMagick's import).
set -euo pipefail
cd "$(dirname "$0")/.."

out="${1:-build/demo/window_demo.png}"
mkdir -p "$(dirname "$out")"

scripts/install-missing.sh xvfb xauth openbox imagemagick x11-utils

cmake -S . -B build/demo -DCMAKE_BUILD_TYPE=Release -DTWINFIND_SANITIZE=OFF -DTWINFIND_TESTS=ON >/dev/null
cmake --build build/demo -j 2 --target window_demo

# The X server picks a free display and writes its number.
displayfile="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$displayfile" &
xvfb=$!
wm=
demo=
cleanup() {
  [ -n "$demo" ] && kill "$demo" 2>/dev/null || true
  [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -f "$displayfile"
}
trap cleanup EXIT
for _ in $(seq 100); do [ -s "$displayfile" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$displayfile")"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

openbox >/dev/null 2>&1 &
wm=$!
sleep 1
QT_QPA_PLATFORM=xcb build/demo/demo/window_demo --quit-after 60000 &
demo=$!
# Wait for the dialog to be mapped, then give it a moment to paint.
for _ in $(seq 300); do
  xwininfo -root -tree 2>/dev/null | grep -q '"Window layer demo"' && break
  sleep 0.1
done
sleep 1
import -window root "$out"
echo "screenshot: $out"
