#!/usr/bin/env bash
# Takes screenshots of the Welcome, About and Instructions dialogs under Xvfb, at scale 1
# and at scale 2 (QT_SCALE_FACTOR=2, as on a HiDPI desktop), frame included. Builds a
# release build, starts twinfind with a home of its own (so the Welcome dialog shows),
# then opens each dialog as a user would: Enter on Welcome, the About button, F1.
#
#   scripts/dialog_screenshots.sh [OUTDIR]     (default: docs/)
# Writes welcome.png, about.png, instructions.png and the same with @2x.
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$PWD"
outdir="${1:-$repo/docs}"
mkdir -p "$outdir"
outdir="$(cd "$outdir" && pwd)"

scripts/setup.sh release
scripts/install-missing.sh xvfb xauth openbox xdotool imagemagick x11-utils

work="$(mktemp -d)"
pids=()
stop_all() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  pids=()
}
trap 'stop_all; rm -rf "$work"' EXIT

# The window's client origin on the screen: X, Y.
origin() {
  local info
  info="$(xwininfo -id "$1")"
  X=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$info")
  Y=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$info")
}

# A window of this title, once it is mapped and has painted. xdotool's own --sync gives
# up with an X error when another window goes while it looks, so it is asked again.
window() {
  local id=""
  for _ in $(seq 300); do
    id="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)" || true
    [ -n "$id" ] && break
    sleep 0.1
  done
  if [ -z "$id" ]; then
    echo "no window \"$1\"" >&2
    return 1
  fi
  sleep 1
  echo "$id"
}

shoot() {  # SCALE SUFFIX
  local scale=$1 suffix=$2 display
  # A fresh home each time: the maker's other product is not installed, so Welcome shows.
  export HOME="$work/home$scale" XDG_CONFIG_HOME="$work/home$scale/.config"
  export XDG_DATA_HOME="$work/home$scale/.local/share" XDG_CACHE_HOME="$work/home$scale/.cache"
  export XDG_RUNTIME_DIR="$work/run$scale"
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  unset SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS

  # The X server picks a free display and writes its number.
  local displayfile="$work/display$scale"
  Xvfb -displayfd 3 -screen 0 "$((1280 * scale))x$((960 * scale))x24" -nolisten tcp 3>"$displayfile" \
    >"$work/xvfb$scale.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$displayfile" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n1 "$displayfile")"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  openbox >"$work/openbox$scale.log" 2>&1 &
  pids+=($!)
  sleep 1

  QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$scale" build/release/app/twinfind >"$work/twinfind$scale.log" 2>&1 &
  pids+=($!)

  local welcome main about instructions
  welcome="$(window Welcome)"
  import -frame -window "$welcome" "$outdir/welcome$suffix.png"
  # Enter: "Just run Twinfind", the default button (Esc would open the maker's site).
  xdotool windowactivate --sync "$welcome" key --clearmodifiers Return

  main="$(window Twinfind)"
  origin "$main"
  # "About" stands at 70, 6 (80 x 25) in the main window's layout.
  xdotool mousemove $((X + 110 * scale)) $((Y + 18 * scale)) click 1
  about="$(window 'About Twinfind')"
  import -frame -window "$about" "$outdir/about$suffix.png"
  # Esc: "OK" (Enter would visit the site, the button that has the focus).
  xdotool windowactivate --sync "$about" key --clearmodifiers Escape
  sleep 1

  xdotool windowactivate --sync "$main" key --clearmodifiers F1
  instructions="$(window Instructions)"
  import -frame -window "$instructions" "$outdir/instructions$suffix.png"
  xdotool windowactivate --sync "$instructions" key --clearmodifiers Escape
  sleep 0.5
  stop_all
  echo "screenshots at scale $scale: $outdir/{welcome,about,instructions}$suffix.png"
}

shoot 1 ""
shoot 2 "@2x"
