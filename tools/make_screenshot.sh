#!/usr/bin/env bash
# Makes docs/screenshot.png: the editor under Xvfb with a text written across eight modules.
# Usage: tools/make_screenshot.sh [BUILD_DIR]   (Debian: xvfb imagemagick xdotool)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
for tool in xvfb-run import convert xdotool; do
    command -v "$tool" >/dev/null || { echo "make_screenshot: $tool is missing (Debian: xvfb imagemagick xdotool)" >&2; exit 1; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# A sample animation made by the editor's own code, opened at start; no settings or recovery files
# of the user's are touched.
"$build/bin/qobrista-cli" text "QOBrista!" --modules 8 --pen 3 -o "$tmp/sample.qob"
export XDG_STATE_HOME="$tmp/state" XDG_CONFIG_HOME="$tmp/config"
xvfb-run -a -s '-screen 0 1280x800x24' bash -c '
    "$0" "$1" & editor=$!
    sleep 4
    xdotool search --name Welcome windowunmap >/dev/null 2>&1 || true
    sleep 1
    import -window root "$2"
    kill $editor' "$build/bin/qobrista" "$tmp/sample.qob" "$tmp/full.png"
# The main window alone: the screen around it is black.
convert "$tmp/full.png" -trim +repage docs/screenshot.png
echo docs/screenshot.png
