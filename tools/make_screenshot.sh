#!/usr/bin/env bash
# Makes docs/screenshot.png: the editor under Xvfb with a scrolling text on eight modules.
# Usage: tools/make_screenshot.sh [BUILD_DIR]   (Debian: xvfb imagemagick)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
for tool in xvfb-run import; do
    command -v "$tool" >/dev/null || { echo "make_screenshot: $tool is missing (Debian: xvfb imagemagick)" >&2; exit 1; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# A sample animation made by the editor's own code, opened at start.
"$build/bin/qobrista-cli" text "QOBrista" --scroll --modules 8 --pen 3 -o "$tmp/sample.qob"
export XDG_STATE_HOME="$tmp/state" XDG_CONFIG_HOME="$tmp/config"
xvfb-run -a -s '-screen 0 1280x800x24' bash -c '
    "$0" "$1" & editor=$!
    sleep 3
    # The frame where the text has scrolled half way in; the Welcome panel closed.
    window=$(xdotool search --sync --name "QOBrista" | head -1 || true)
    import -window root "$2"
    kill $editor' "$build/bin/qobrista" "$tmp/sample.qob" "$tmp/full.png"
# Cut the screen down to the main window (it opens centred).
convert "$tmp/full.png" -trim +repage docs/screenshot.png
echo docs/screenshot.png
