# Shared by ./run and ./test: install the Debian packages the build needs, then configure and build.

QOBRISTA_PACKAGES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-serialport-dev qt6-qpa-plugins
    libgl-dev libvulkan-dev
    libgif-dev libfontconfig-dev libxxhash-dev libfreetype-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    fonts-dejavu-core fonts-dejavu-extra
    help2man dpkg-dev file desktop-file-utils appstream shared-mime-info lintian
    libgif-dev gifsicle xfonts-base zlib1g-dev
)

# Only the tests need these: the C header is compiled for the firmware it is for (an AVR and a
# Cortex-M0+) and run under an AVR simulator; the Debian package is built in a root of its own and
# the completion run through bash-completion.
QOBRISTA_TEST_PACKAGES=(
    gcc-avr avr-libc binutils-avr gcc-arm-none-eabi simavr
    debhelper debootstrap bash-completion
)

qobrista_missing_packages() {
    local missing=() p
    for p in "${QOBRISTA_PACKAGES[@]}" "${QOBRISTA_TEST_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$p")
        fi
    done
    echo "${missing[@]}"
}

qobrista_install() {
    local missing
    missing=$(qobrista_missing_packages)
    [ -z "$missing" ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "QOBrista needs these Debian packages. Install them with:" >&2
        echo "  sudo apt-get update && sudo apt-get install -y $missing" >&2
        exit 1
    fi
    echo "Installing: $missing" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    # shellcheck disable=SC2086
    apt-get install -y --no-install-recommends $missing
}

qobrista_setup() {
    qobrista_install
    local generator=()
    [ -f build/CMakeCache.txt ] || generator=(-G Ninja)
    cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build -j "$(nproc)"
}
