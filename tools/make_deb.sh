#!/usr/bin/env bash
# Builds the Debian package qobrista_<version>_<arch>.deb from a clean release build.
# Usage: tools/make_deb.sh [BUILD_DIR]   (default build-deb; the .deb lands in it)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-deb}

source scripts/setup.sh
qobrista_install QOBRISTA_RUN_PACKAGES QOBRISTA_TEST_PACKAGES # help2man, dpkg-dev: the tooling list

# A release build of the programs only: no tests, benchmarks or fuzzing in the package's build.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQOBRISTA_BUILD_TESTS=OFF -DQOBRISTA_BUILD_BENCH=OFF -DQOBRISTA_BUILD_FUZZ=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
rm -f "$build"/qobrista_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/qobrista_*.deb)
echo "$deb"
