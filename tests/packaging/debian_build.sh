#!/usr/bin/env bash
# The Debian package as Debian builds it: dpkg-buildpackage (through tools/make_deb.sh) in a clean
# Debian 12 root that holds only build-essential and the Build-Depends, twice, from two folders and
# with different time zones, locales and umasks; the two results must be the same bytes. Then what
# the package holds, the package installed in a throwaway view of the root, and lintian.
# Usage: debian_build.sh CASE SOURCE_DIR BUILD_DIR
#   build    makes (or reuses) the root, builds twice, compares, checks the contents and the
#            installed package, and keeps the packages in BUILD_DIR/debian-test/debs
#   lintian  lintian --pedantic -I on the kept packages and on the source package
# The root is made with debootstrap once and kept in BUILD_DIR/debian-test/root (this build folder's
# own: never shared with another checkout); it is made again when debian/control changes. Every
# command in the root runs in private mount and PID namespaces, so no mount and no process
# outlives it, and the builds run without a network.
set -uo pipefail
case_name=$1
src=$(cd "$2" && pwd)
build=$(cd "$3" && pwd)
cache="$build/debian-test"
root="$cache/root"
debs="$cache/debs"
suite=bookworm
mirror=${QOBRISTA_DEBIAN_MIRROR:-http://deb.debian.org/debian}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

source "$(dirname "${BASH_SOURCE[0]}")/script_lib.sh"

# Runs a command in ROOT (as root, or as USER with -u USER), in namespaces of its own: /proc, a
# small /dev and /dev/shm mounted there for it alone; with -n also without a network.
in_root() {
    local user=root net=()
    while [ $# -gt 0 ]; do
        case $1 in
        -u) user=$2; shift 2 ;;
        -n) net=(--net); shift ;;
        *) break ;;
        esac
    done
    local dir=$1
    shift
    unshare --mount --pid --fork --kill-child "${net[@]}" -- \
        /bin/sh -c '
        set -e
        dir=$1 user=$2
        shift 2
        mount -t proc proc "$dir/proc"
        mount -t tmpfs -o mode=755,nosuid dev "$dir/dev"
        for node in null zero full random urandom tty; do
            touch "$dir/dev/$node"
            mount --bind "/dev/$node" "$dir/dev/$node"
        done
        mkdir -p "$dir/dev/shm" "$dir/dev/pts"
        mount -t tmpfs -o mode=1777,nosuid,nodev shm "$dir/dev/shm"
        mount -t devpts -o newinstance,ptmxmode=0666 devpts "$dir/dev/pts"
        ln -s pts/ptmx "$dir/dev/ptmx"
        ln -s /proc/self/fd "$dir/dev/fd"
        exec chroot --userspec="$user:$user" "$dir" /usr/bin/env -i \
            PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME="$(if [ "$user" = root ]; then echo /root; else echo /home/$user; fi)" \
            "$@"
    ' in_root "$dir" "$user" "$@"
}

# The root, made again when what it was made from changed.
make_root() {
    need debootstrap debootstrap
    need unshare util-linux
    [ "$(id -u)" -eq 0 ] || skip "making a Debian root with debootstrap and chroot needs root"
    mkdir -p "$cache"
    local key
    key=$( (echo "$suite $mirror 1"; sed -n '/^Build-Depends/,/^[A-Z][^:]*:/p' "$src/debian/control") | sha256sum | cut -d' ' -f1)
    exec 9>"$cache/root.lock"
    flock 9
    if [ -f "$cache/root.key" ] && [ "$(cat "$cache/root.key")" = "$key" ] && [ -x "$root/usr/bin/dpkg-buildpackage" ]; then
        return 0
    fi
    echo "Making a Debian $suite root with debootstrap (once for this build folder)..."
    rm -rf "$cache/root.new" "$cache/root.key"
    # debootstrap mounts /proc and /sys in the root while it works: in a mount namespace of its
    # own, they go when it ends, however it ends.
    unshare --mount --pid --fork --kill-child -- \
        debootstrap --variant=buildd --components=main "$suite" "$cache/root.new" "$mirror" \
        >"$cache/debootstrap.log" 2>&1 || {
        tail -30 "$cache/debootstrap.log" >&2
        fail "debootstrap $suite from $mirror (the whole log: $cache/debootstrap.log)"
    }
    mkdir -p "$cache/root.new/tmp/deps/debian"
    cp "$src/debian/control" "$cache/root.new/tmp/deps/debian/control"
    cp /etc/resolv.conf "$cache/root.new/etc/resolv.conf" 2>/dev/null || true
    in_root "$cache/root.new" /bin/sh -c '
        export DEBIAN_FRONTEND=noninteractive
        apt-get update &&
        apt-get build-dep -y --no-install-recommends /tmp/deps &&
        apt-get clean &&
        rm -rf /tmp/deps /var/lib/apt/lists/* &&
        useradd --create-home --shell /bin/sh builder' >"$cache/build-deps.log" 2>&1 || {
        tail -30 "$cache/build-deps.log" >&2
        fail "installing the Build-Depends in the root (the whole log: $cache/build-deps.log)"
    }
    rm -rf "$root"
    mv "$cache/root.new" "$root"
    echo "$key" >"$cache/root.key"
}

# The source as a release has it: the files git tracks and those it does not ignore, else the whole
# tree but the build folders.
copy_source() {
    local to=$1
    mkdir -p "$to"
    if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        (cd "$src" && git ls-files -z --cached --others --exclude-standard |
            xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' _ |
            tar --null -T - -cf -) | tar -C "$to" -xf -
    else
        tar -C "$src" --exclude=./build\* --exclude=./obj-\* -cf - . | tar -C "$to" -xf -
    fi
}

# One build in the root: FOLDER (inside the root) TZ LOCALE UMASK; the packages land in FOLDER/out.
build_in_root() {
    local folder=$1 tz=$2 locale=$3 mask=$4
    rm -rf "$root$folder"
    copy_source "$root$folder/qobrista"
    mkdir -p "$root$folder/out"
    chown -R "$builder_ids" "$root$folder"
    in_root -n -u builder "$root" TZ="$tz" LC_ALL="$locale" SOURCE_DATE_EPOCH="$epoch" DEB_BUILD_OPTIONS="parallel=$jobs" \
        /bin/sh -c "umask $mask && cd '$folder/qobrista' && tools/make_deb.sh '$folder/out'" \
        >"$cache/build-$(basename "$folder").log" 2>&1
}

case $case_name in
build)
    make_root
    builder_ids="$(in_root "$root" id -u builder):$(in_root "$root" id -g builder)"
    epoch=$(cd "$src" && dpkg-parsechangelog -STimestamp) || fail "dpkg-parsechangelog"
    version=$(cd "$src" && dpkg-parsechangelog -SVersion)
    arch=$(dpkg --print-architecture)
    multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
    jobs=$(($(nproc) / 2))
    [ "$jobs" -ge 2 ] || jobs=2
    [ "$jobs" -le 8 ] || jobs=8

    # Two builds at once, from folders of different names and depths, in other time zones,
    # locales and umasks.
    first=/build/first
    second=/srv/elsewhere/deeper/second
    start=$(date +%s)
    build_in_root "$first" UTC C.UTF-8 022 &
    pid_first=$!
    build_in_root "$second" NZST-12 C 002 &
    pid_second=$!
    wait "$pid_first"
    status_first=$?
    wait "$pid_second"
    status_second=$?
    echo "Both builds took $(($(date +%s) - start)) s"
    for b in first:$status_first second:$status_second; do
        if [ "${b#*:}" -ne 0 ]; then
            tail -40 "$cache/build-${b%%:*}.log" >&2
            fail "dpkg-buildpackage in the ${b%%:*} folder (the whole log: $cache/build-${b%%:*}.log)"
        fi
    done

    rm -rf "$debs"
    mkdir -p "$debs"
    cp "$root$first/out/"* "$debs/"
    deb="$debs/qobrista_${version}_${arch}.deb"
    [ -f "$deb" ] || fail "no qobrista_${version}_${arch}.deb: $(ls "$root$first/out")"

    # The same bytes, package by package.
    same=1
    for f in "$root$first"/out/*.deb; do
        name=$(basename "$f")
        other="$root$second/out/$name"
        [ -f "$other" ] || fail "the second build made no $name"
        if cmp -s "$f" "$other"; then
            echo "same bytes: $name ($(stat -c %s "$f") bytes, sha256 $(sha256sum <"$f" | cut -c1-16)...)"
        else
            same=0
            echo "DIFFERENT: $name" >&2
            mkdir -p "$tmp/a" "$tmp/b"
            dpkg-deb -R "$f" "$tmp/a/$name" && dpkg-deb -R "$other" "$tmp/b/$name"
            diff -r "$tmp/a/$name" "$tmp/b/$name" >&2
        fi
    done
    [ "$(ls "$root$first/out/"*.deb | wc -l)" -eq "$(ls "$root$second/out/"*.deb | wc -l)" ] ||
        fail "the two builds made different sets of packages"
    [ "$same" -eq 1 ] || fail "the two builds of the same source differ"

    # What the package holds.
    dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's#^\./#/#' >"$tmp/contents"
    for path in /usr/bin/qobrista /usr/bin/qobrista-cli /usr/bin/qobrista-module-sim \
        /usr/share/qobrista/QOBrista.uir /usr/share/qobrista/palettes.png \
        "/usr/lib/$multiarch/qobrista/palettes.png.pixels" \
        /usr/share/applications/org.qobrista.QOBrista.desktop \
        /usr/share/icons/hicolor/scalable/apps/org.qobrista.QOBrista.svg \
        /usr/share/icons/hicolor/16x16/apps/org.qobrista.QOBrista.png \
        /usr/share/icons/hicolor/24x24/apps/org.qobrista.QOBrista.png \
        /usr/share/icons/hicolor/48x48/apps/org.qobrista.QOBrista.png \
        /usr/share/mime/packages/org.qobrista.QOBrista.xml \
        /usr/share/metainfo/org.qobrista.QOBrista.metainfo.xml \
        /usr/share/man/man1/qobrista.1.gz /usr/share/man/man1/qobrista-cli.1.gz \
        /usr/share/man/man1/qobrista-module-sim.1.gz \
        /usr/share/doc/qobrista/copyright /usr/share/doc/qobrista/changelog.gz \
        /usr/share/doc/qobrista/user-guide.md \
        /usr/share/bash-completion/completions/qobrista-cli; do
        grep -qx "$path" "$tmp/contents" || fail "$path is not in the package"
    done
    if grep -E '^/usr/(bin|lib)/.*(test_|bench_|fuzz_)' "$tmp/contents"; then fail "tests or benchmarks in the package"; fi
    if grep -E '^/usr/share/.*\.pixels$' "$tmp/contents"; then fail "data in the machine's byte order under /usr/share"; fi
    depends=$(dpkg-deb -f "$deb" Depends)
    grep -q 'libqt6widgets6' <<<"$depends" || fail "Depends lacks libqt6widgets6: $depends"
    grep -q 'libqt6serialport6' <<<"$depends" || fail "Depends lacks libqt6serialport6: $depends"
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
    mkdir "$tmp/x"
    dpkg-deb -x "$deb" "$tmp/x"
    head -1 "$tmp/x/usr/share/doc/qobrista/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
        fail "copyright is not DEP-5"
    zcat "$tmp/x/usr/share/doc/qobrista/changelog.gz" | head -1 | grep -q "^qobrista ($version)" ||
        fail "changelog does not start with $version"
    # (Each tool's whole output is taken first: grep -q would end the pipe early, which pipefail
    # counts as a failure.)
    for p in qobrista qobrista-cli qobrista-module-sim; do
        exe="$tmp/x/usr/bin/$p"
        grep -q ', stripped' <<<"$(file "$exe")" || fail "$p is not stripped"
        ! grep -q '\.comment' <<<"$(readelf -S -W "$exe")" || fail "$p keeps a .comment section"
        grep -q 'FLAGS.*BIND_NOW' <<<"$(readelf -d "$exe")" || fail "$p is not linked with -z now"
        grep -q 'GNU_RELRO' <<<"$(readelf -l -W "$exe")" || fail "$p has no RELRO"
        grep -q 'DYN (Position-Independent Executable' <<<"$(readelf -h "$exe")" || fail "$p is not PIE"
        grep -q '__stack_chk_fail' <<<"$(readelf --dyn-syms -W "$exe")" || fail "$p has no stack protector"
        grep -q '__[a-z]*_chk@' <<<"$(readelf --dyn-syms -W "$exe" | grep -v __stack_chk)" ||
            fail "$p calls no fortified function (-D_FORTIFY_SOURCE missing)"
    done
    # Nothing names the build folders or the commit.
    for f in "$first" "$second" /tmp/tmp. obj-; do
        if grep -rlaF "$f" "$tmp/x" >&2; then fail "the package holds '$f'"; fi
    done
    if zgrep -l 'commit' "$tmp/x/usr/share/man/man1/"*.gz >&2; then fail "a man page names a commit"; fi

    # The package installed in a throwaway view of the root (an overlay that goes with its mount
    # namespace): the programs answer from /usr/bin and find their data.
    mkdir -p "$tmp/upper" "$tmp/work" "$tmp/view" "$tmp/pkg"
    cp "$deb" "$tmp/pkg/"
    unshare --mount --pid --fork --kill-child --net -- /bin/sh -c '
        set -e
        mount -t overlay overlay -o "lowerdir=$1,upperdir=$2/upper,workdir=$2/work" "$2/view"
        mkdir -p "$2/view/tmp/pkg"
        mount --bind "$2/pkg" "$2/view/tmp/pkg"
        mount -t proc proc "$2/view/proc"
        mount -t tmpfs -o mode=755 dev "$2/view/dev"
        for node in null zero urandom; do
            touch "$2/view/dev/$node"
            mount --bind "/dev/$node" "$2/view/dev/$node"
        done
        exec chroot "$2/view" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root QT_QPA_PLATFORM=offscreen \
            /bin/sh -c "
            set -e
            dpkg -i /tmp/pkg/*.deb >/tmp/pkg/dpkg.log 2>&1
            qobrista-cli --version >/tmp/pkg/version
            qobrista --version >>/tmp/pkg/version
            qobrista-cli text QOB --modules 2 -o /tmp/t.qob
            qobrista-cli render /tmp/t.qob -o /tmp/pkg/t.png
            dpkg --purge qobrista >>/tmp/pkg/dpkg.log 2>&1
            test ! -e /usr/bin/qobrista-cli
            "
    ' installed "$root" "$tmp" || {
        cat "$tmp/pkg/dpkg.log" >&2 2>/dev/null
        fail "installing, running and purging the package in the root"
    }
    [ "$(cat "$tmp/pkg/version")" = "qobrista-cli $version
qobrista $version" ] || fail "the installed programs say '$(cat "$tmp/pkg/version")', not '$version' alone"
    [ "$(head -c 8 "$tmp/pkg/t.png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "the installed render wrote no PNG"

    rm -rf "$root$first" "$root$second"
    ;;
lintian)
    need lintian lintian
    need dpkg-source dpkg-dev
    changes=$(ls "$debs"/*.changes 2>/dev/null | head -1)
    if [ -z "$changes" ]; then
        command -v debootstrap >/dev/null && [ "$(id -u)" -eq 0 ] && fail "no packages in $debs: Packaging.debian_build made none"
        skip "no packages were built (debootstrap and root are needed)"
    fi
    # The source package as dpkg-source makes it from the release's files.
    copy_source "$tmp/src/qobrista"
    version=$(cd "$src" && dpkg-parsechangelog -SVersion)
    mv "$tmp/src/qobrista" "$tmp/src/qobrista-$version"
    (cd "$tmp/src" && dpkg-source -b "qobrista-$version" >"$tmp/source.log" 2>&1) || {
        cat "$tmp/source.log" >&2
        fail "dpkg-source -b"
    }
    dsc=$(ls "$tmp"/src/*.dsc)
    status=0
    for what in "$changes" "$dsc"; do
        echo "lintian --pedantic -I $(basename "$what"):"
        lintian --pedantic -I --tag-display-limit 0 "$what" >"$tmp/lintian.log" 2>&1
        cat "$tmp/lintian.log"
        if grep -E '^[EW]: ' "$tmp/lintian.log" >/dev/null; then
            echo "FAIL: lintian reports errors or warnings for $(basename "$what")" >&2
            status=1
        fi
        if grep -E '^[A-Z]: .* hardening-' "$tmp/lintian.log" >/dev/null; then
            echo "FAIL: lintian reports a hardening tag for $(basename "$what")" >&2
            status=1
        fi
        if grep -E '^[A-Z]: .*(internal|check-failed)' "$tmp/lintian.log" >/dev/null; then
            echo "FAIL: a lintian check failed for $(basename "$what")" >&2
            status=1
        fi
    done
    # An override only with a comment that says why.
    for overrides in "$src"/debian/*lintian-overrides "$src"/debian/source/lintian-overrides; do
        [ -f "$overrides" ] || continue
        awk -v f="$overrides" '/^#/ { why = 1; next } /^[[:space:]]*$/ { why = 0; next }
            { if (!why) { print f ": override without a comment: " $0; bad = 1 } }
            END { exit bad }' "$overrides" >&2 || status=1
    done
    [ "$status" -eq 0 ] || exit 1
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
echo "PASS: $case_name"
