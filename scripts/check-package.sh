#!/usr/bin/env bash
# Checks the Debian package that scripts/package.sh made: lintian reports no error,
# apt-get installs it with what it depends on, the installed files pass their tools,
# twinfind-cli finds a pair, twinfind starts under Xvfb with two folders from its
# command line on its search-paths list, and apt-get removes it leaving none of its
# files. It installs into this machine's system, as root: for a build or test machine.
#   scripts/check-package.sh [PACKAGE.deb]
set -euo pipefail
cd "$(dirname "$0")/.."
deb="$(realpath "${1:-$(ls build/package/twinfind_*.deb | head -n 1)}")"

scripts/install-missing.sh lintian xvfb xauth xdotool x11-utils imagemagick desktop-file-utils appstream man-db

work="$(mktemp -d)"
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
if [ "$(id -u)" -eq 0 ]; then SUDO=; else SUDO=sudo; fi

echo "== lintian"
lintian --fail-on error --no-tag-display-limit "$deb"

echo "== install"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb"
dpkg-query -W -f='${Package} ${Version} ${Status}\n' twinfind
echo "Depends: $(dpkg-query -W -f='${Depends}' twinfind)"
dpkg-query -L twinfind | while read -r f; do [ -f "$f" ] && echo "$f"; done >"$work/files"
cat "$work/files"
for f in /usr/bin/twinfind /usr/bin/twinfind-cli /usr/share/applications/twinfind.desktop \
  /usr/share/metainfo/example.quorvel.twinfind.metainfo.xml \
  /usr/share/man/man1/twinfind.1.gz /usr/share/man/man1/twinfind-cli.1.gz \
  /usr/share/doc/twinfind/copyright /usr/share/doc/twinfind/changelog.gz \
  /usr/share/icons/hicolor/scalable/apps/twinfind.svg; do
  grep -qx "$f" "$work/files" || { echo "missing: $f" >&2; exit 1; }
done
for size in 16 22 24 32 48 64 128 256; do
  grep -qx "/usr/share/icons/hicolor/${size}x${size}/apps/twinfind.png" "$work/files" ||
    { echo "missing: icon ${size}x${size}" >&2; exit 1; }
done
desktop-file-validate /usr/share/applications/twinfind.desktop
appstreamcli validate /usr/share/metainfo/example.quorvel.twinfind.metainfo.xml
for page in twinfind twinfind-cli; do
  MANWIDTH=80 man --warnings -l "/usr/share/man/man1/$page.1.gz" >/dev/null
done
# The desktop's list of programs for folders, which "Open With" offers, has Twinfind.
if command -v gio >/dev/null; then
  gio mime inode/directory | tee "$work/mime"
  grep -q "twinfind.desktop" "$work/mime" || { echo "Twinfind is not offered for folders" >&2; exit 1; }
fi

echo "== twinfind-cli"
tree="$work/tree"
mkdir -p "$tree/one" "$tree/two"
echo "same bytes" >"$tree/one/a"
echo "same bytes" >"$tree/two/b"
twinfind-cli --version
found="$(twinfind-cli "$tree/one" "$tree/two")"
[ "$found" = "$(printf '%s\n%s' "$tree/one/a" "$tree/two/b")" ] || { echo "twinfind-cli found: $found" >&2; exit 1; }

echo "== twinfind under Xvfb"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_RUNTIME_DIR="$work/run" XDG_CACHE_HOME="$work/home/.cache"
# The maker's other product is "installed", so the main window comes without the Welcome dialog.
mkdir -p "$XDG_CONFIG_HOME/Quorvel Software/Pixtrove" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$XDG_CACHE_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
unset SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM
display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY="$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
QT_QPA_PLATFORM=xcb /usr/bin/twinfind "$tree/one" "$tree/two" >"$work/twinfind.log" 2>&1 &
pids+=($!)
window="$(timeout 30 xdotool search --sync --onlyvisible --name '^Twinfind$' | head -n 1)" ||
  { echo "no Twinfind window; its output:" >&2; cat "$work/twinfind.log" >&2; exit 1; }
sleep 1
# The screen as it is, kept in the work folder and gone with it: a window that drew.
shot="$work/twinfind-installed.png"
import -window root "$shot"
[ -s "$shot" ] || { echo "no screenshot of the window" >&2; exit 1; }
echo "started: window $window"
kill "${pids[1]}"
wait "${pids[1]}" 2>/dev/null || true

echo "== remove"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq twinfind
if dpkg-query -W -f='${Status}' twinfind 2>/dev/null | grep -q "ok installed"; then
  echo "twinfind is still installed" >&2
  exit 1
fi
left=0
while read -r f; do
  if [ -e "$f" ]; then echo "left behind: $f" >&2; left=1; fi
done <"$work/files"
[ "$left" -eq 0 ]
echo "package check passed: $deb"
