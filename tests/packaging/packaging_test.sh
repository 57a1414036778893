#!/usr/bin/env bash
# The installed program as a Debian user gets it: a movable install tree, valid desktop, MIME and
# AppStream files, man pages, and the .deb's contents.
# Usage: packaging_test.sh CASE SOURCE_DIR BUILD_DIR
set -uo pipefail
case_name=$1
src=$2
build=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export QT_QPA_PLATFORM=offscreen

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
skip() {
    # ctest's SKIP_RETURN_CODE
    echo "SKIP: $*"
    exit 77
}
need() {
    command -v "$1" >/dev/null || skip "$1 is not installed (Debian: $2)"
}

install_to() {
    cmake --install "$build" --prefix "$1" >"$tmp/install.log" 2>&1 || {
        cat "$tmp/install.log" >&2
        fail "cmake --install into $1"
    }
}

version=$(sed -n 's/^project(QOBrista VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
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
    for size in 16 32 48 64 128 256; do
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
    install_to "$tmp/p"
    for p in qobrista qobrista-cli qobrista-module-sim; do
        page="$tmp/p/share/man/man1/$p.1.gz"
        [ -f "$page" ] || fail "no man page for $p"
        gzip -t "$page" || fail "$p.1.gz is not gzip"
        zcat "$page" | grep -q '^\.TH' || fail "$p.1 has no .TH"
        zcat "$page" | grep -q -- "$version" || fail "$p.1 does not name version $version"
    done
    # Every command that qobrista-cli --help lists has its section.
    commands=$("$build/bin/qobrista-cli" --help | sed -n 's/^  \([a-z][a-z]*\) .*/\1/p')
    [ -n "$commands" ] || fail "qobrista-cli --help lists no commands"
    for c in $commands; do
        zcat "$tmp/p/share/man/man1/qobrista-cli.1.gz" | grep -q "^\.SS \"$c\"" || fail "qobrista-cli.1 has no section for $c"
    done
    [ -f "$tmp/p/share/bash-completion/completions/qobrista-cli" ] || fail "no bash completion"
    bash -n "$tmp/p/share/bash-completion/completions/qobrista-cli" || fail "completion does not parse"
    ;;
deb)
    need dpkg-deb dpkg
    need dpkg-shlibdeps dpkg-dev
    (cd "$build" && cpack -G DEB -B "$tmp/deb" >"$tmp/cpack.log" 2>&1) || {
        cat "$tmp/cpack.log" >&2
        fail "cpack -G DEB"
    }
    deb=$(ls "$tmp"/deb/qobrista_"$version"_*.deb 2>/dev/null | head -1)
    [ -n "$deb" ] || fail "no qobrista_${version}_*.deb"
    dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's#^\./#/#' >"$tmp/contents"
    for path in /usr/bin/qobrista /usr/bin/qobrista-cli /usr/bin/qobrista-module-sim \
        /usr/share/qobrista/QOBrista.uir /usr/share/qobrista/palettes.png \
        /usr/share/applications/org.qobrista.QOBrista.desktop \
        /usr/share/icons/hicolor/scalable/apps/org.qobrista.QOBrista.svg \
        /usr/share/icons/hicolor/48x48/apps/org.qobrista.QOBrista.png \
        /usr/share/mime/packages/org.qobrista.QOBrista.xml \
        /usr/share/metainfo/org.qobrista.QOBrista.metainfo.xml \
        /usr/share/man/man1/qobrista.1.gz /usr/share/man/man1/qobrista-cli.1.gz \
        /usr/share/man/man1/qobrista-module-sim.1.gz \
        /usr/share/doc/qobrista/copyright /usr/share/doc/qobrista/changelog.gz \
        /usr/share/bash-completion/completions/qobrista-cli; do
        grep -qx "$path" "$tmp/contents" || fail "$path is not in the package"
    done
    if grep -E '^/usr/(bin|lib)/.*(test_|bench_|fuzz_)' "$tmp/contents"; then fail "tests or benchmarks in the package"; fi
    depends=$(dpkg-deb -f "$deb" Depends)
    grep -q 'libqt6widgets6' <<<"$depends" || fail "Depends lacks libqt6widgets6: $depends"
    grep -q 'libqt6serialport6' <<<"$depends" || fail "Depends lacks libqt6serialport6: $depends"
    mkdir "$tmp/x"
    dpkg-deb -x "$deb" "$tmp/x"
    file "$tmp/x/usr/bin/qobrista" | grep -q 'stripped' || fail "qobrista is not stripped"
    file "$tmp/x/usr/bin/qobrista" | grep -q 'not stripped' && fail "qobrista is not stripped"
    head -1 "$tmp/x/usr/share/doc/qobrista/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
        fail "copyright is not DEP-5"
    zcat "$tmp/x/usr/share/doc/qobrista/changelog.gz" | head -1 | grep -q "^qobrista ($version)" ||
        fail "changelog does not start with $version"
    if command -v lintian >/dev/null; then
        lintian --no-tag-display-limit "$deb" >"$tmp/lintian.log" 2>&1
        if grep '^E:' "$tmp/lintian.log"; then fail "lintian reports errors"; fi
    fi
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
echo "PASS: $case_name"
