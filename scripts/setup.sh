# Shared by ./run and ./test: install the Debian packages a step needs, then configure and build.
#
# Two lists, so that a new dependency goes where it is needed:
#  - QOBRISTA_RUN_PACKAGES: what builds and runs the programs (qobrista, qobrista-cli,
#    qobrista-module-sim) and their data; ./run installs only these.
#  - QOBRISTA_TEST_PACKAGES: what only the tests, the benchmarks and the build's tooling (man pages,
#    packaging checks, the palette picture tool) need; ./test installs these as well.
# Every program a test starts that a minimal Debian 12 root lacks belongs in the second list.

QOBRISTA_RUN_PACKAGES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-serialport-dev qt6-qpa-plugins
    # lrelease turns the translations into .qm files at build time; lupdate refreshes their lists.
    qt6-l10n-tools
    libgl-dev libvulkan-dev
    libgif-dev libfontconfig-dev libxxhash-dev libfreetype-dev
    # The panels' font, and a font at all: Qt draws no text without one.
    fonts-dejavu-core
    # Bitmap fonts the text tools offer (the X11 font folders).
    xfonts-base
)

QOBRISTA_TEST_PACKAGES=(
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    # The font tests read PCF files themselves, beside FreeType.
    zlib1g-dev
    # "DejaVu Sans Condensed", which tools/make_palette_picture draws the palette names with.
    fonts-dejavu-extra
    # Dropping to an unprivileged user (runuser, setpriv), mount namespaces (unshare, mount).
    util-linux mount
    # Man pages and the packaging checks.
    help2man dpkg-dev file desktop-file-utils appstream shared-mime-info lintian
    # The GIF benchmark measures the export against gifsicle -O3.
    gifsicle
    # The C header is compiled for the firmware it is for (an AVR and a Cortex-M0+) and run under
    # an AVR simulator.
    gcc-avr avr-libc binutils-avr gcc-arm-none-eabi simavr
    debhelper debootstrap bash-completion
)

# The packages of the named lists that are not installed.
qobrista_missing_packages() {
    local missing=() p
    local -n list
    for list in "$@"; do
        for p in "${list[@]}"; do
            if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
                missing+=("$p")
            fi
        done
    done
    echo "${missing[@]}"
}

# Installs what the named lists hold (without names: both) and the system lacks (as root), else
# says how and stops.
qobrista_install() {
    local missing
    [ $# -gt 0 ] || set -- QOBRISTA_RUN_PACKAGES QOBRISTA_TEST_PACKAGES
    missing=$(qobrista_missing_packages "$@")
    [ -z "$missing" ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "QOBrista needs these Debian packages. Install them with:" >&2
        echo "  sudo apt-get update && sudo apt-get install -y $missing" >&2
        exit 1
    fi
    echo "Installing: $missing" >&2
    export DEBIAN_FRONTEND=noninteractive
    # Others may be installing at the same time: wait for the lock instead of failing.
    apt-get -o DPkg::Lock::Timeout=600 update
    # shellcheck disable=SC2086
    apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=600 $missing
}

# Configures build/ when it has never been configured (the build itself configures again when a
# CMakeLists.txt or the checked-out commit changes), or always with "always".
qobrista_configure() {
    if [ "${1:-}" != always ] && [ -f build/CMakeCache.txt ] &&
        { [ -f build/build.ninja ] || [ -f build/Makefile ]; }; then
        return 0
    fi
    local generator=()
    [ -f build/CMakeCache.txt ] || generator=(-G Ninja)
    cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
}

# What ./run needs: the three programs and their data.
qobrista_setup_run() {
    qobrista_install QOBRISTA_RUN_PACKAGES
    qobrista_configure
    cmake --build build -j "$(nproc)" --target qobrista qobrista-cli qobrista-module-sim qobrista_resources
}

# What ./test needs: everything. Configured again, so that the test libraries installed since the
# last configure are found.
qobrista_setup_test() {
    qobrista_install QOBRISTA_RUN_PACKAGES QOBRISTA_TEST_PACKAGES
    qobrista_configure always
    cmake --build build -j "$(nproc)"
}
