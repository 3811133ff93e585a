#!/usr/bin/env bash
# Renders the application icon's hicolor PNGs from its SVGs in res/icons/: 16 pixels from
# twinfind-16.svg, drawn on that grid, every other size from twinfind.svg. The PNGs are
# committed, so the build needs no SVG renderer; run this after changing a drawing.
# Needs rsvg-convert (librsvg2-bin). The sizes are TWINFIND_ICON_SIZES of res/CMakeLists.txt.
set -euo pipefail
cd "$(dirname "$0")/../res/icons"
command -v rsvg-convert >/dev/null || { echo "render-icons.sh: needs rsvg-convert (librsvg2-bin)" >&2; exit 1; }
for size in 16 22 24 32 48 64 128 256; do
  source=twinfind.svg
  if [ "$size" -le 16 ]; then source=twinfind-16.svg; fi
  mkdir -p "${size}x${size}"
  rsvg-convert --width "$size" --height "$size" --format png "$source" --output "${size}x${size}/twinfind.png"
done
