#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds everything and runs every test: the source format, the
# normal build, the package's Release build, the arm64 package cross-built and compared byte for
# byte with this machine's build on the headless scripts, the AddressSanitizer +
# UndefinedBehaviorSanitizer build, and the fixed fuzz run. Each build is configured with every
# option it relies on, whatever an earlier configure left in the cache (tools/run.sh shares
# build/), and warnings are errors.
#   tools/test.sh --arch arm64   instead: the arm64 build's unit and headless tests, run under
#                                qemu-user (build-arm64/); the window tests are left out
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  "") arch="" ;;
  --arch) arch=${2:?--arch needs an architecture} ;;
  *) echo "usage: tools/test.sh [--arch arm64]" >&2; exit 2 ;;
esac
tools/install-packages.sh
jobs=${JOBS:-$(nproc)}  # nproc follows taskset
export SDL_AUDIODRIVER=dummy
# No session bus is autolaunched for a test: libdbus forks for it (SDL asks for the session bus as
# its window opens) while the program's start-up threads allocate, and under AddressSanitizer the
# child can wait for ever on the allocator's lock, its parent with it. Tests that need a bus make
# their own and name it.
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/cruscotto-tests-session-bus
native=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCRUSCOTTO_TESTS=ON -DCRUSCOTTO_BENCH=ON
  -DCRUSCOTTO_SANITIZE=OFF -DCRUSCOTTO_FUZZ=OFF -DCRUSCOTTO_WERROR=ON)

if [ -n "$arch" ]; then
  [ "$arch" = arm64 ] || { echo "tools/test.sh: no cross build for $arch" >&2; exit 2; }
  sysroot=$(tools/sysroot.sh "$arch")
  # This machine's content generator draws the pictures, as for the package.
  cmake -S . -B build "${native[@]}"
  ninja -C build -j "$jobs" cruscotto_content
  cmake -S . -B "build-$arch" "${native[@]}" -DCRUSCOTTO_BENCH=OFF \
    -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake \
    -DCRUSCOTTO_CONTENT_TOOL="$PWD/build/tools/content/cruscotto_content"
  ninja -C "build-$arch" -j "$jobs"
  # A program under qemu-user cannot start another arm64 one (nothing registers qemu with the
  # kernel here): the desktop entries the tests start go through this machine's GIO launcher.
  export GIO_LAUNCH_DESKTOP=/usr/lib/$(gcc -print-multiarch)/glib-2.0/gio-launch-desktop
  # Left out: the tests that open windows (Desktop*, SdlWindow*, WindowLog) or run the window
  # program, which would run Mesa's software GL, shader compiler and all, under qemu.
  (cd "build-$arch" && ctest --no-tests=error --output-on-failure -j "$jobs" --timeout 600 \
     --repeat until-pass:2 -E '(^|/)(Desktop|SdlWindow|WindowLog)')
  exit 0
fi

# The sources as clang-format writes them; the version is pinned, as others format differently.
unformatted=$(git ls-files --cached --others --exclude-standard -z -- '*.cpp' '*.hpp' '*.h' '*.c' |
  xargs -0 -r -n 16 -P "$jobs" sh -c \
    'for f; do [ ! -f "$f" ] || clang-format-14 --dry-run -Werror "$f" >/dev/null 2>&1 || echo "$f"; done' sh)
if [ -n "$unformatted" ]; then
  echo "not clang-formatted (run clang-format-14 -i on them):"
  echo "$unformatted" | sort
  exit 1
fi

# Every test runs once. Tests against real daemons (label real_daemon: gpsd fed by gpsfake) can
# lose a race on a loaded machine: one that fails runs once more, and is named either way, so a
# real fault still fails twice and a flaky test shows. A run that finds no test fails.
run_tests() {  # BUILD_DIR TIMEOUT_SECONDS
  local dir=$1 timeout=$2 status=0 failed
  local ctest=(ctest --no-tests=error --output-on-failure -j "$jobs" --timeout "$timeout")
  (cd "$dir" && "${ctest[@]}" -LE real_daemon) || status=1
  if ! (cd "$dir" && "${ctest[@]}" -L real_daemon); then
    failed=$(cut -d: -f2- "$dir/Testing/Temporary/LastTestsFailed.log" | tr '\n' ' ')
    echo "real-daemon tests failed, run once more: $failed"
    if (cd "$dir" && "${ctest[@]}" --rerun-failed); then
      echo "FLAKY: passed only on the second run: $failed"
    else
      status=1
    fi
  fi
  return $status
}

cmake -S . -B build "${native[@]}"
ninja -C build -j "$jobs"
run_tests build 300

# The arm64 package, its program under qemu-user printing what this machine's build prints.
JOBS=$jobs tools/package.sh --arch arm64
tests/integration/architectures/compare.sh build/cruscotto build-release-arm64/cruscotto_*_arm64.deb \
  build-sysroot-arm64

# The package's build (tools/package.sh's Release, whose -O3 warns where -O2 does not), warnings as
# errors too, in a folder of its own so the package's own build keeps its settings.
cmake -S . -B build-release-check -G Ninja -DCMAKE_BUILD_TYPE=Release -DCRUSCOTTO_TESTS=OFF \
  -DCRUSCOTTO_BENCH=OFF -DCRUSCOTTO_SANITIZE=OFF -DCRUSCOTTO_FUZZ=OFF -DCRUSCOTTO_WERROR=ON
ninja -C build-release-check -j "$jobs" cruscotto cruscotto_assets

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCRUSCOTTO_TESTS=ON \
  -DCRUSCOTTO_BENCH=OFF -DCRUSCOTTO_SANITIZE=ON -DCRUSCOTTO_FUZZ=OFF -DCRUSCOTTO_WERROR=ON
ninja -C build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_tests build-asan 600

tools/fuzz.sh
