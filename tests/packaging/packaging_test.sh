#!/usr/bin/env bash
# The installed program as a Debian user gets it: a movable install tree, valid desktop, MIME and
# AppStream files, man pages, bash completion, and the configure the Debian package build runs
# (tests/packaging/debian_build.sh builds the package itself).
# Usage: packaging_test.sh CASE SOURCE_DIR BUILD_DIR
set -uo pipefail
case_name=$1
src=$(cd "$2" && pwd)
build=$(cd "$3" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export QT_QPA_PLATFORM=offscreen

source "$(dirname "${BASH_SOURCE[0]}")/script_lib.sh"

install_to() {
    cmake --install "$build" --prefix "$1" >"$tmp/install.log" 2>&1 || {
        cat "$tmp/install.log" >&2
        fail "cmake --install into $1"
    }
}

version=$(sed -n 's/^project(QOBrista VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
# The prefix the build was configured for (the man pages name its folders).
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no version in CMakeLists.txt"

case $case_name in
relocatable)
    install_to "$tmp/first"
    for p in qobrista qobrista-cli qobrista-module-sim; do
        [ -x "$tmp/first/bin/$p" ] || fail "bin/$p not installed"
    done
    for f in QOBrista.uir palettes.png; do
        [ -f "$tmp/first/share/qobrista/$f" ] || fail "share/qobrista/$f not installed"
    done
    # The translations, found beside the panel resource as it is.
    qm="$tmp/first/share/qobrista/translations/qobrista_de.qm"
    [ -f "$qm" ] || fail "share/qobrista/translations/qobrista_de.qm not installed"
    cmp -s "$qm" "$build/bin/translations/qobrista_de.qm" || fail "the installed qobrista_de.qm is not the build's"
    # The decoded picture is in the machine's byte order: with the architecture's data, not in share/.
    pixels=$(cd "$tmp/first" && find lib -path '*/qobrista/palettes.png.pixels')
    [ -n "$pixels" ] || fail "no lib/.../qobrista/palettes.png.pixels installed"
    [ -z "$(find "$tmp/first/share" -name '*.pixels')" ] || fail "a .pixels file under share/"
    cmp -s "$tmp/first/$pixels" "$build/bin/palettes.png.pixels" || fail "the installed $pixels is not the build's"
    mv "$tmp/first" "$tmp/moved"
    cli="$tmp/moved/bin/qobrista-cli"
    out=$(env -u DISPLAY "$cli" --version) || fail "qobrista-cli --version from the moved tree"
    grep -q "$version" <<<"$out" || fail "--version says '$out', not $version"
    "$cli" text "QOB" --modules 2 -o "$tmp/t.qob" || fail "text from the moved tree"
    "$cli" render "$tmp/t.qob" -o "$tmp/t.png" || fail "render from the moved tree"
    [ "$(head -c 8 "$tmp/t.png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "render wrote no PNG"
    ;;
desktop)
    need desktop-file-validate desktop-file-utils
    need appstreamcli appstream
    need update-mime-database shared-mime-info
    install_to "$tmp/p"
    share="$tmp/p/share"
    desktop="$share/applications/org.qobrista.QOBrista.desktop"
    desktop-file-validate "$desktop" || fail "desktop-file-validate"
    grep -q '^Exec=qobrista %f$' "$desktop" || fail "Exec does not pass %f"
    grep -q '^MimeType=application/x-qobrista;$' "$desktop" || fail "MimeType"
    metainfo="$share/metainfo/org.qobrista.QOBrista.metainfo.xml"
    appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
    grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo release is not $version"
    grep -q '<screenshot' "$metainfo" || fail "metainfo has no screenshot"
    grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "metainfo licence"
    for size in 16 24 32 48 64 128 256; do
        png="$share/icons/hicolor/${size}x${size}/apps/org.qobrista.QOBrista.png"
        [ -f "$png" ] || fail "icon $size missing"
        dims=$(od -An -j16 -N8 -tu1 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')
        [ "$dims" = "${size}x${size}" ] || fail "icon $size is $dims"
    done
    [ -f "$share/icons/hicolor/scalable/apps/org.qobrista.QOBrista.svg" ] || fail "scalable icon missing"
    # The MIME entry as the system compiles it: the glob and both magics.
    mkdir -p "$tmp/mime/packages"
    cp "$share/mime/packages/org.qobrista.QOBrista.xml" "$tmp/mime/packages/"
    update-mime-database "$tmp/mime" || fail "update-mime-database"
    grep -q 'application/x-qobrista:\*\.qob' "$tmp/mime/globs2" || fail "no *.qob glob"
    grep -aq 'QOBrista10' "$tmp/mime/magic" || fail "no QOBrista10 magic"
    grep -aq 'QOBrista20' "$tmp/mime/magic" || fail "no QOBrista20 magic"
    ;;
man)
    need help2man help2man
    need lexgrog man-db
    install_to "$tmp/p"
    for p in qobrista qobrista-cli qobrista-module-sim; do
        page="$tmp/p/share/man/man1/$p.1.gz"
        # The month help2man ran in, or SOURCE_DATE_EPOCH's.
        made=${SOURCE_DATE_EPOCH:-$(stat -c %Y "$build/packaging/man/$p.1.gz")}
        month=$(LC_ALL=C date -u -d "@$made" '+%B %Y')
        [ -f "$page" ] || fail "no man page for $p"
        gzip -t "$page" || fail "$p.1.gz is not gzip"
        # The head and footer: "PROGRAM VERSION" and the month, never a commit.
        th=$(zcat "$page" | grep '^\.TH')
        [ "$th" = ".TH ${p^^} \"1\" \"$month\" \"$p $version\" \"User Commands\"" ] || fail "$p.1's head is '$th'"
        if zcat "$page" | grep -qi 'commit'; then fail "$p.1 names a commit"; fi
        for section in NAME SYNOPSIS DESCRIPTION OPTIONS '"EXIT STATUS"' FILES EXAMPLES '"SEE ALSO"'; do
            zcat "$page" | grep -qx "\.SH $section" || fail "$p.1 has no $section section"
        done
        # The synopsis is the usage line, no longer folded into the description.
        zcat "$page" | sed -n '/^\.SH SYNOPSIS/,/^\.SH /p' | grep -qx "\.B $p" || fail "$p.1's synopsis does not name $p"
        if zcat "$page" | sed -n '/^\.SH DESCRIPTION/,/^\.SH /p' | grep -qi 'usage:'; then
            fail "$p.1's description holds the usage line"
        fi
        names=$(lexgrog "$page") || fail "lexgrog finds no NAME in $p.1"
        grep -q ": \"$p - " <<<"$names" || fail "lexgrog reads '$names'"
        warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
        [ -z "$warnings" ] || fail "man warns about $p.1: $warnings"
        shown=$(MANWIDTH=100 man -l "$page" 2>/dev/null)
        grep -q "^$p $version  *$month  *${p^^}(1)\$" <<<"$shown" || fail "man -l shows no footer '$p $version ... $month' for $p.1"
    done
    # Every command that qobrista-cli --help lists has its section and its synopsis line.
    cli_page="$tmp/p/share/man/man1/qobrista-cli.1.gz"
    commands=$("$build/bin/qobrista-cli" --help | sed -n 's/^  \([a-z][a-z]*\) .*/\1/p')
    [ -n "$commands" ] || fail "qobrista-cli --help lists no commands"
    for c in $commands; do
        zcat "$cli_page" | grep -q "^\.SS \"$c\"" || fail "qobrista-cli.1 has no section for $c"
        zcat "$cli_page" | sed -n '/^\.SH SYNOPSIS/,/^\.SH /p' | grep -q "^\\\\fI\\\\,$c\\b" ||
            fail "qobrista-cli.1's synopsis has no line for $c"
        # Every option its usage names, from the lines that continue it too.
        synopsis=$(zcat "$cli_page" | sed -n '/^\.SH SYNOPSIS/,/^\.SH /p')
        for o in $("$build/bin/qobrista-cli" "$c" --help | sed -n '1p; 2,${/^       /p; /^       /!q}' | grep -oE -- '--[a-z][a-z0-9-]*'); do
            grep -qF -- "$o" <<<"$synopsis" || fail "qobrista-cli.1's synopsis lacks $c's $o"
        done
    done
    # The files named are where this build installs them.
    for f in QOBrista.uir palettes.png; do
        zcat "$cli_page" | grep -qF "$prefix/share/qobrista/$f" || fail "qobrista-cli.1 does not name $prefix/share/qobrista/$f"
    done
    ;;
completion)
    [ -f /usr/share/bash-completion/bash_completion ] || skip "bash-completion is not installed (Debian: bash-completion)"
    completion="$src/packaging/qobrista-cli.bash-completion"
    bash -n "$completion" || fail "completion does not parse"
    # qobrista-cli from this build, except that "ports" prints a table of our own.
    mkdir -p "$tmp/bin" "$tmp/files/folder"
    {
        echo '#!/bin/sh'
        echo 'if [ "$1" = ports ] && [ $# -eq 1 ]; then'
        echo '    echo "PATH          USB ID     CABLE  DESCRIPTION"'
        echo '    echo "/dev/pts/77   -          no     pseudo"'
        echo '    echo "/dev/ttyXY3   0403:6001  yes    TTL232R-3V3"'
        echo '    echo "taken as the cable: /dev/ttyXY3"'
        echo '    exit 0'
        echo 'fi'
        echo "exec '$build/bin/qobrista-cli' \"\$@\""
    } >"$tmp/bin/qobrista-cli"
    chmod +x "$tmp/bin/qobrista-cli"
    touch "$tmp/files/"{a.qob,b.png,c.gif,d.h,e.bin,f.txt,g.jpg}
    # The words offered for a command line whose last word is being completed: sorted, on one line.
    offered() {
        (cd "$tmp/files" && PATH="$tmp/bin:$PATH" bash -c '
            source /usr/share/bash-completion/bash_completion
            source "$1"
            shift
            COMP_WORDS=("$@")
            COMP_CWORD=$(($# - 1))
            COMP_LINE="$*"
            COMP_POINT=${#COMP_LINE}
            _qobrista_cli qobrista-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
            printf "%s\n" "${COMPREPLY[@]}"' _ "$completion" qobrista-cli "$@") |
            sed '/^$/d' | sort | tr '\n' ' ' | sed 's/ $//'
    }
    expect() {
        local want=$1
        shift
        local got
        got=$(offered "$@")
        [ "$got" = "$want" ] || fail "completing 'qobrista-cli $*': '$got', not '$want'"
    }
    commands=$("$build/bin/qobrista-cli" --help | sed -n 's/^  \([a-z][a-z]*\) .*/\1/p' | sort | tr '\n' ' ' | sed 's/ $//')
    expect "--help --version $commands" ""
    expect "--help --version" "--"
    # Each option once, and no more once given; --port may be given again.
    for c in $commands; do
        got=$(offered "$c" -- | tr ' ' '\n')
        [ -n "$got" ] || fail "no options offered for $c"
        dup=$(sort <<<"$got" | uniq -d)
        [ -z "$dup" ] || fail "options offered twice for $c: $dup"
        want=$("$build/bin/qobrista-cli" "$c" --help | grep -oE '^  (-[a-zA-Z], )?--[a-z][a-z0-9-]*' | grep -oE -- '--[a-z0-9-]+' | sort -u)
        [ "$got" = "$want" ] || fail "options for $c: $(echo $got), not $(echo $want)"
    done
    for given in "--frame 3" "-f 3" "--frame=3"; do
        # shellcheck disable=SC2086
        if offered render a.qob $given -- | grep -qw -- --frame; then fail "--frame offered again after $given"; fi
    done
    offered program a.qob --port /dev/pts/77 -- | grep -qw -- --port || fail "--port not offered again"
    # Serial ports after --port: what qobrista-cli ports lists and the USB serial devices there are.
    ports=$({
        echo /dev/pts/77
        echo /dev/ttyXY3
        for p in /dev/ttyUSB* /dev/ttyACM*; do [ -e "$p" ] && echo "$p"; done
    } | sort -u | tr '\n' ' ' | sed 's/ $//')
    expect "$ports" program a.qob --port ""
    expect "$ports" ports --port ""
    expect "/dev/ttyXY3" program a.qob --port=/dev/ttyX
    # File names by type, after each command and each -o.
    for c in info render convert program export; do
        expect "a.qob folder" "$c" ""
    done
    expect "b.png c.gif folder g.jpg" import ""
    # A project is known by its content: where no file is a .qob, every file is offered.
    mkdir "$tmp/files/folder/inner"
    touch "$tmp/files/folder/x.png" "$tmp/files/folder/y.dat"
    expect "folder/inner folder/x.png folder/y.dat" info folder/
    expect "" text ""
    expect "b.png folder" render a.qob -o ""
    expect "a.qob folder" text Hi -o ""
    expect "a.qob folder" convert a.qob --output ""
    expect "a.qob folder" import b.png -o ""
    expect "c.gif folder" export a.qob --format gif -o ""
    expect "d.h folder" export a.qob --format=c -o ""
    expect "c.gif d.h e.bin folder" export a.qob -o ""
    # The values an option lists, and none for a number.
    expect "bin c gif" export a.qob --format ""
    expect "0 1" text Hi --type ""
    expect "down left right up" effect a.qob --direction ""
    expect "both in none out" effect a.qob --fade ""
    # A short range its help gives ("1 to 8"); none for a number without one.
    expect "1 2 3 4 5 6 7 8" text Hi --modules ""
    expect "" render a.qob --frame ""
    ;;
package_configure)
    need make make
    command -v git >/dev/null && git -C "$src" rev-parse HEAD >/dev/null 2>&1 || skip "not a git checkout"
    # The flags debian/rules gives dh_auto_configure, from the rule itself with a stand-in that
    # prints them.
    mkdir -p "$tmp/bin"
    {
        echo '#!/bin/sh'
        echo 'for a; do [ "$a" = -- ] || echo "$a"; done'
    } >"$tmp/bin/dh_auto_configure"
    chmod +x "$tmp/bin/dh_auto_configure"
    (cd "$src" && PATH="$tmp/bin:$PATH" make -s -f debian/rules override_dh_auto_configure) >"$tmp/flags" ||
        fail "debian/rules override_dh_auto_configure"
    grep -qx -- '-DQOBRISTA_BUILD_TESTS=OFF' "$tmp/flags" || fail "the package build builds the tests"
    grep -qx -- '-DQOBRISTA_BUILD_BENCH=OFF' "$tmp/flags" || fail "the package build builds the benchmarks"
    mapfile -t flags <"$tmp/flags"
    # From this git checkout, that configure names no commit; the default one does.
    commit_of() {
        local dir=$1
        shift
        cmake -S "$src" -B "$dir" -G Ninja "$@" >"$dir.log" 2>&1 || {
            cat "$dir.log" >&2
            fail "cmake configure $*"
        }
        grep -o 'QOBRISTA_COMMIT=\\"[^\\]*\\"' "$dir/build.ninja" | head -1 | sed 's/.*=\\"\(.*\)\\"/\1/'
    }
    [ -z "$(commit_of "$tmp/package" "${flags[@]}")" ] || fail "the package build's configure names a commit"
    head=$(git -C "$src" rev-parse --short=12 HEAD)
    [ "$(commit_of "$tmp/default" -DQOBRISTA_BUILD_TESTS=OFF -DQOBRISTA_BUILD_BENCH=OFF)" = "$head" ] ||
        fail "a configure from the checkout does not name commit $head"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
echo "PASS: $case_name"
