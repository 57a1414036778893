#!/usr/bin/env bash
# Builds the Debian packages with dpkg-buildpackage from a copy of this source tree, so that the
# checkout and its parent folder stay as they are. Installs nothing: when build dependencies are
# missing it names them and stops.
# Usage: tools/make_deb.sh [OUT_DIR [dpkg-buildpackage option]...]
#   OUT_DIR (default build-deb) receives the .deb, .buildinfo and .changes files; their paths are
#   printed. The source is the files git tracks, and those it does not ignore, or without git the
#   whole tree but its build folders.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-build-deb}
shift || true
mkdir -p "$out"
out=$(cd "$out" && pwd)

cd "$src"
if ! dpkg-checkbuilddeps >&2; then
    echo "Install them with: sudo apt-get build-dep '$src'" >&2
    exit 1
fi
version=$(dpkg-parsechangelog -SVersion)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree="$work/qobrista-$version"
mkdir "$tree"
if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$src" ls-files -z --cached --others --exclude-standard |
        (cd "$src" && xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' _) |
        tar -C "$src" --null -T - -cf - | tar -C "$tree" -xf -
else
    tar -C "$src" --exclude=./build\* --exclude=./obj-\* --exclude=./debian/qobrista \
        --exclude=./debian/.debhelper --exclude=./debian/tmp -cf - . | tar -C "$tree" -xf -
fi

(cd "$tree" && dpkg-buildpackage -us -uc -b "$@") >&2
for f in "$work"/*.deb "$work"/*.buildinfo "$work"/*.changes; do
    [ -e "$f" ] || continue
    mv -f "$f" "$out/"
    case $f in *.deb) echo "$out/$(basename "$f")" ;; esac
done
