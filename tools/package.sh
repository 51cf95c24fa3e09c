#!/usr/bin/env bash
# Builds the Debian package: a Release build of the program and its assets in build-release/,
# then CPack's .deb there (build-release/cruscotto_VERSION_ARCH.deb), whose Depends come from
# the linked libraries (dpkg-shlibdeps) plus the fonts and GL. Prints the package's fields.
# JOBS limits the build's parallelism (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-packages.sh
build=build-release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCRUSCOTTO_TESTS=OFF -DCRUSCOTTO_BENCH=OFF
ninja -C "$build" -j "${JOBS:-$(nproc)}" cruscotto cruscotto_assets
rm -f "$build"/cruscotto_*.deb
(cd "$build" && cpack -G DEB)
deb=$(ls "$build"/cruscotto_*.deb)
dpkg-deb --info "$deb"
echo "$deb: $(stat -c %s "$deb") bytes; $("$build/cruscotto" --version)"
