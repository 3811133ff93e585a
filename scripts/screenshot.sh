#!/usr/bin/env bash
# Takes the README's screenshot: the main window after a search, under Xvfb, with a real
# file manager. Builds a release build, makes a small tree with duplicates, starts
# twinfind and pcmanfm on a private display, drags the tree's folders from pcmanfm onto
# "Search Paths", presses "Search" and saves the window, frame included.
#
#   scripts/screenshot.sh [OUT.png]      (default: docs/screenshot.png)
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$PWD"
out="${1:-$repo/docs/screenshot.png}"

scripts/setup.sh release

scripts/install-missing.sh xvfb xauth openbox pcmanfm xdotool imagemagick x11-utils

work="$(mktemp -d)"
# The tree's own short path, since its rows are what the picture shows.
demo="${TMPDIR:-/tmp}/twinfind-demo"
rm -rf "$demo"
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work" "$demo"
}
trap cleanup EXIT

# A tree with duplicates: copies of photos in a backup, a song in two places.
tree="$demo/Pictures"
mkdir -p "$tree/Backup" "$tree/Camera" "$tree/Phone"
for i in 1 2 3; do
  head -c $((4096 * i + 17)) /dev/urandom >"$tree/Camera/holiday-$i.jpg"
  cp "$tree/Camera/holiday-$i.jpg" "$tree/Backup/holiday-$i (copy).jpg"
done
cp "$tree/Camera/holiday-2.jpg" "$tree/Phone/IMG_0002.jpg"
head -c 30011 /dev/urandom >"$tree/Phone/ringtone.ogg"
cp "$tree/Phone/ringtone.ogg" "$tree/Backup/ringtone.ogg"
echo "shopping list" >"$tree/Phone/notes.txt"

# A home of its own; the maker's other product is "installed", so no Welcome dialog.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_RUNTIME_DIR="$work/run" XDG_CACHE_HOME="$work/home/.cache"
mkdir -p "$XDG_CONFIG_HOME/Quorvel Software/Pixtrove" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$XDG_CACHE_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
unset SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS

display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY="$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1

unset QT_QPA_PLATFORM
build/release/app/twinfind >"$work/twinfind.log" 2>&1 &
pids+=($!)
main="$(xdotool search --sync --onlyvisible --name '^Twinfind$' | head -n 1)"

pcmanfm --no-desktop "$tree" >"$work/pcmanfm.log" 2>&1 &
pids+=($!)
fm="$(xdotool search --sync --onlyvisible --name '^Pictures$' | head -n 1)"
# Side by side: the file manager at the left, the main window at the right.
xdotool windowmove --sync "$fm" 0 0
xdotool windowsize --sync "$fm" 560 420
xdotool windowmove --sync "$main" 600 60
sleep 1

# Client geometry of a window on the screen: X, Y, WIDTH, HEIGHT.
geometry() {
  local info
  info="$(xwininfo -id "$1")"
  X=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$info")
  Y=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$info")
  WIDTH=$(awk '/^ *Width:/ {print $NF}' <<<"$info")
  HEIGHT=$(awk '/^ *Height:/ {print $NF}' <<<"$info")
}

# A drag as a hand makes it: press, a few steps, release.
drag() {
  local x0=$1 y0=$2 x1=$3 y1=$4 i
  xdotool mousemove "$x0" "$y0"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.3
  for i in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $((x0 + (x1 - x0) * i / 10)) $((y0 + (y1 - y0) * i / 10))
    sleep 0.1
  done
  sleep 0.5
  xdotool mouseup 1
  sleep 1
}

# Select every folder in pcmanfm and drag them all, from the first icon (top left of
# its folder view, right of the side pane) onto the search-paths list.
xdotool windowactivate --sync "$fm"
geometry "$fm"
xdotool mousemove $((X + WIDTH - 60)) $((Y + HEIGHT - 80)) click 1
sleep 0.3
xdotool key --clearmodifiers ctrl+a
sleep 0.5
first_x=$((X + 206)) first_y=$((Y + 97))
geometry "$main"
drag "$first_x" "$first_y" $((X + WIDTH / 2)) $((Y + 80))

# "Search" sits where the layout puts it for this client size.
q=$(((WIDTH - 10) / 4))
xdotool mousemove $((X + (5 * q) / 2 - 30 + 37)) $((Y + HEIGHT - 30 + 12)) click 1
sleep 2
xdotool mousemove $((X + WIDTH - 5)) $((Y + 5))
sleep 0.5

mkdir -p "$(dirname "$out")"
import -frame -window "$main" "$out"
echo "screenshot: $out"
