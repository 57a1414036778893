#!/usr/bin/env bash
# Brings the translations' source lists up to date with the code and the panel resource: every
# Words::tr("...") of src/ and every resource text the panels translate (tools/resource_texts).
# New texts come in unfinished (the German to be written in translations/qobrista_de.ts, by hand or
# with Qt Linguist); texts no longer used go. The build turns the .ts files into .qm with lrelease.
#
# usage: scripts/update-translations.sh [BUILD_DIR] [--check]
#   BUILD_DIR  a configured build folder with tools/resource_texts built (default: build)
#   --check    change nothing; fail (status 1, with the difference) when a .ts is out of date
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
check=0
for arg in "$@"; do
    case $arg in
    --check) check=1 ;;
    *) build=$arg ;;
    esac
done
lupdate=$(command -v lupdate || true)
[ -n "$lupdate" ] || lupdate=/usr/lib/qt6/bin/lupdate
[ -x "$lupdate" ] || { echo "update-translations: lupdate not found (Debian package qt6-l10n-tools)" >&2; exit 2; }
texts=$build/bin/resource_texts
[ -x "$texts" ] || { echo "update-translations: $texts not built (ninja -C $build resource_texts)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$texts" "$root/resources/QOBrista.uir" > "$work/resource_texts.cpp"
status=0
for ts in "$root"/translations/qobrista_*.ts; do
    target=$ts
    if [ $check = 1 ]; then
        target=$work/$(basename "$ts")
        cp "$ts" "$target"
    fi
    # No line numbers: the lists change only when the texts do.
    # lupdate's parser remarks on what it need not understand (std::, classes without Q_OBJECT).
    "$lupdate" -silent -locations none -no-obsolete -extensions cpp,h "$root/src" "$work/resource_texts.cpp" \
        -ts "$target" 2> "$work/lupdate.err"
    grep -v -e 'Qualifying with unknown namespace/class' -e 'lacks Q_OBJECT macro' "$work/lupdate.err" >&2 || true
    if [ $check = 1 ] && ! cmp -s "$ts" "$target"; then
        echo "update-translations: $(basename "$ts") is out of date; run scripts/update-translations.sh" >&2
        diff -u "$ts" "$target" >&2 || true
        status=1
    fi
done
exit $status
