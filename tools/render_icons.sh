#!/usr/bin/env bash
# Renders the icon's PNG sizes from 32 px up from its SVG (Debian: librsvg2-bin); run after
# tools/draw_icon.py. The 16 and 24 px icons are drawn by hand (tools/draw_small_icons.py).
set -euo pipefail
cd "$(dirname "$0")/../packaging/icons"
for size in 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" org.qobrista.QOBrista.svg -o "org.qobrista.QOBrista-$size.png"
done
