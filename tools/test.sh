#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds everything and runs every test: the source format, the
# normal build, the package's Release build, the AddressSanitizer + UndefinedBehaviorSanitizer
# build, and the fixed fuzz run.
# Each build is configured with every option it relies on, whatever an earlier configure left in
# the cache (tools/run.sh shares build/), and warnings are errors.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-packages.sh
jobs=${JOBS:-$(nproc)}  # nproc follows taskset
export SDL_AUDIODRIVER=dummy

# The sources as clang-format writes them; the version is pinned, as others format differently.
unformatted=$(git ls-files --cached --others --exclude-standard -z -- '*.cpp' '*.hpp' '*.h' '*.c' |
  xargs -0 -r -n 16 -P "$jobs" sh -c \
    'for f; do [ ! -f "$f" ] || clang-format-14 --dry-run -Werror "$f" >/dev/null 2>&1 || echo "$f"; done' sh)
if [ -n "$unformatted" ]; then
  echo "not clang-formatted (run clang-format-14 -i on them):"
  echo "$unformatted" | sort
  exit 1
fi

# Tests against real daemons (gpsd fed by gpsfake) can lose a race on a loaded machine; a test
# that fails is run once more, so a real fault still fails twice. A run that finds no test fails.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCRUSCOTTO_TESTS=ON \
  -DCRUSCOTTO_BENCH=ON -DCRUSCOTTO_SANITIZE=OFF -DCRUSCOTTO_FUZZ=OFF -DCRUSCOTTO_WERROR=ON
ninja -C build -j "$jobs"
(cd build && ctest --no-tests=error --output-on-failure -j "$jobs" --timeout 300 \
   --repeat until-pass:2)

# The package's build (tools/package.sh's Release, whose -O3 warns where -O2 does not), warnings as
# errors too, in a folder of its own so the package's own build keeps its settings.
cmake -S . -B build-release-check -G Ninja -DCMAKE_BUILD_TYPE=Release -DCRUSCOTTO_TESTS=OFF \
  -DCRUSCOTTO_BENCH=OFF -DCRUSCOTTO_SANITIZE=OFF -DCRUSCOTTO_FUZZ=OFF -DCRUSCOTTO_WERROR=ON
ninja -C build-release-check -j "$jobs" cruscotto cruscotto_assets

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCRUSCOTTO_TESTS=ON \
  -DCRUSCOTTO_BENCH=OFF -DCRUSCOTTO_SANITIZE=ON -DCRUSCOTTO_FUZZ=OFF -DCRUSCOTTO_WERROR=ON
ninja -C build-asan -j "$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
   ctest --no-tests=error --output-on-failure -j "$jobs" --timeout 600 --repeat until-pass:2)

tools/fuzz.sh
