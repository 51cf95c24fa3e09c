#!/usr/bin/env bash
# Builds the Debian package: a Release build of the program and its assets, then CPack's .deb
# there, whose Depends come from the linked libraries (dpkg-shlibdeps) plus the fonts and GL.
# Prints the package's fields. JOBS limits the build's parallelism (default: all cores).
#   tools/package.sh               this machine's architecture: build-release/cruscotto_VERSION_ARCH.deb
#   tools/package.sh --arch arm64  cross-built: build-release-arm64/cruscotto_VERSION_arm64.deb,
#                                  against Debian's arm64 libraries unpacked by tools/sysroot.sh
set -euo pipefail
cd "$(dirname "$0")/.."
arch=$(dpkg --print-architecture)
case "${1:-}" in
  "") ;;
  --arch) arch=${2:?--arch needs an architecture} ;;
  *) echo "usage: tools/package.sh [--arch arm64]" >&2; exit 2 ;;
esac
tools/install-packages.sh
jobs=${JOBS:-$(nproc)}
release=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCRUSCOTTO_TESTS=OFF -DCRUSCOTTO_BENCH=OFF)
cmake -S . -B build-release "${release[@]}"
if [ "$arch" = "$(dpkg --print-architecture)" ]; then
  build=build-release
  run=()
else
  [ "$arch" = arm64 ] || { echo "tools/package.sh: no cross build for $arch" >&2; exit 2; }
  sysroot=$(tools/sysroot.sh "$arch")
  # This machine's content generator draws the pictures, the same bytes as in its own package.
  ninja -C build-release -j "$jobs" cruscotto_content
  build=build-release-$arch
  cmake -S . -B "$build" "${release[@]}" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake \
    -DCRUSCOTTO_CONTENT_TOOL="$PWD/build-release/tools/content/cruscotto_content"
  run=(qemu-aarch64-static -L "$sysroot")
fi
ninja -C "$build" -j "$jobs" cruscotto cruscotto_assets
rm -f "$build"/cruscotto_*.deb
(cd "$build" && cpack -G DEB)
deb=$(ls "$build"/cruscotto_*.deb)
dpkg-deb --info "$deb"
echo "$deb: $(stat -c %s "$deb") bytes; $("${run[@]}" "$build/cruscotto" --version)"
