#!/usr/bin/env bash
# The two floor checks against tiny planted trees: each must fail on a tree with one step up (an
# include of a floor above; a call of a function that only a floor above defines) and name it, and
# pass on the same tree without that step.
#   planted_test.sh CMAKE CXX NM LAYERING_DIR
set -euo pipefail
cmake=${1:?} cxx=${2:?} nm=${3:?} here=${4:?}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

# A tree of three floors: the display draws, the document below it, the shell (app) above both.
# $1: the folder; $2: "up" plants the step up in document/.
plant() {
    local tree=$1 up=$2
    mkdir -p "$tree/src/document" "$tree/src/display" "$tree/src/app"
    printf 'int Draw_Frame();\n' >"$tree/src/display/draw.h"
    printf '#include "display/draw.h"\nint Draw_Frame() { return 1; }\n' >"$tree/src/display/draw.cpp"
    printf 'int Shell_Answer();\n' >"$tree/src/app/shell.h"
    printf '#include "app/shell.h"\n#include "display/draw.h"\n#include "document/edit.h"\nint Shell_Answer() { return Edit() + Draw_Frame(); }\n' \
        >"$tree/src/app/shell.cpp"
    printf 'int Edit();\n' >"$tree/src/document/edit.h"
    if [ "$up" = up ]; then
        # The include a reviewer sees, and the call written with its own declaration, which the
        # include check cannot see.
        printf '#include "document/edit.h"\n#include "app/shell.h"\nint Edit() { return 2; }\n' >"$tree/src/document/edit.cpp"
        printf 'int Draw_Frame();\nint Edit_And_Show() { return Draw_Frame(); }\n' >"$tree/src/document/show.cpp"
    else
        printf '#include "document/edit.h"\nint Edit() { return 2; }\n' >"$tree/src/document/edit.cpp"
        printf 'int Edit_And_Show() { return 3; }\n' >"$tree/src/document/show.cpp"
    fi
    # Objects laid out as CMake lays them out.
    local source object
    for source in "$tree"/src/*/*.cpp; do
        object=$tree/build/CMakeFiles/core.dir/${source#"$tree"/src/}.o
        mkdir -p "$(dirname "$object")"
        "$cxx" -c -I"$tree/src" "$source" -o "$object"
    done
}

# expect STATUS WORDS COMMAND...: the command's exit status is STATUS (0, or not 0) and what it
# printed holds WORDS.
expect() {
    local want=$1 words=$2 output status=0
    shift 2
    output=$("$@" 2>&1) || status=$?
    if [ "$want" = 0 ] && [ "$status" -ne 0 ]; then fail "$* failed: $output"; return; fi
    if [ "$want" != 0 ] && [ "$status" -eq 0 ]; then fail "$* passed a planted step up: $output"; return; fi
    case $output in *"$words"*) ;; *) fail "$* did not say \"$words\": $output" ;; esac
}

plant "$work/down" down
plant "$work/up" up
expect 0 "every include points down" "$cmake" -DSOURCE_DIR="$work/down" -P "$here/check_layers.cmake"
expect 1 "src/document/edit.cpp (document/) includes app/shell.h (app/)" \
    "$cmake" -DSOURCE_DIR="$work/up" -P "$here/check_layers.cmake"
expect 0 "every call points down" bash "$here/check_links.sh" "$work/down/build" "$nm"
expect 1 "CMakeFiles/core.dir/document/show.cpp.o needs Draw_Frame() of display/" \
    bash "$here/check_links.sh" "$work/up/build" "$nm"
# Nothing to look at is a failure, not a pass.
mkdir -p "$work/empty/src" "$work/empty/build"
expect 1 "no object files" bash "$here/check_links.sh" "$work/empty/build" "$nm"
expect 1 "No sources" "$cmake" -DSOURCE_DIR="$work/empty" -P "$here/check_layers.cmake"

[ "$failures" -eq 0 ] || exit 1
echo "both checks fail on a planted step up and pass without it"
