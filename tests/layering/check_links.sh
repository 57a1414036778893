#!/usr/bin/env bash
# Fails when a floor's object files need a symbol that only a floor above defines: a call up the
# floors that no include shows (a declaration written by hand, an extern). The object files are
# those under OBJECT_ROOT, or those LIST names (one path a line, each under OBJECT_ROOT: the build's
# own, so that an object left over from a removed source does not count). Each belongs to the first
# folder of its path below OBJECT_ROOT that names a floor (CMake puts src/document/store.cpp's at
# CMakeFiles/<target>.dir/document/store.cpp.o); objects of no floor (src/main.cpp, the top) are
# not checked.
#   check_links.sh OBJECT_ROOT [NM] [LIST]
set -euo pipefail
root=${1:?usage: check_links.sh OBJECT_ROOT [NM] [LIST]}
nm=${2:-nm}
list=${3:-}
floors="platform wiring document display text project device exchange app cli"

listing=$(mktemp)
trap 'rm -f "$listing"' EXIT
found=0
while IFS= read -r -d '' object; do
    [ -n "$object" ] || continue
    relative=${object#"$root"/}
    floor=
    for part in $(printf '%s\n' "$relative" | tr '/' ' '); do
        case " $floors " in *" $part "*) floor=$part; break ;; esac
    done
    [ -n "$floor" ] || continue
    found=$((found + 1))
    # POSIX format, external symbols only: "name type [value size]".
    "$nm" -P -g "$object" | awk -v floor="$floor" -v object="$relative" '{ print floor, object, $1, $2 }' >>"$listing"
done < <(if [ -n "$list" ]; then tr '\n' '\0' <"$list"; else find "$root" -name '*.o' -print0 | sort -z; fi)
if [ "$found" -eq 0 ]; then
    echo "no object files of any floor under $root" >&2
    exit 2
fi

# A symbol belongs to the lowest floor that defines it (inline functions and templates are defined
# weakly wherever they are used); an object needs the ones it leaves undefined (U; a weak reference,
# w or v, needs nothing).
violations=$(awk -v floors="$floors" '
    BEGIN { n = split(floors, names, " "); for (i = 1; i <= n; ++i) rank[names[i]] = i }
    NR == FNR {
        if ($4 != "U" && $4 != "w" && $4 != "v" && (!($3 in home) || rank[$1] < rank[home[$3]])) home[$3] = $1
        next
    }
    $4 == "U" && ($3 in home) && rank[home[$3]] > rank[$1] { print $2 " needs " $3 " of " home[$3] "/" }
' "$listing" "$listing" | sort -u)

if [ -n "$violations" ]; then
    echo "Calls that point up a floor:" >&2
    printf '%s\n' "$violations" | c++filt | sed 's/^/  /' >&2
    exit 1
fi
echo "Layering: every call points down ($found object files)"
