#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds everything and runs every test: the normal build, the
# AddressSanitizer + UndefinedBehaviorSanitizer build, and each fuzz target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-packages.sh
jobs=$(nproc)
export SDL_AUDIODRIVER=dummy

# Tests against real daemons (gpsd fed by gpsfake) can lose a race on a loaded machine; a test
# that fails is run once more, so a real fault still fails twice.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
ninja -C build
(cd build && ctest --output-on-failure -j "$jobs" --timeout 300 --repeat until-pass:2)

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCRUSCOTTO_SANITIZE=ON -DCRUSCOTTO_BENCH=OFF
ninja -C build-asan
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
   ctest --output-on-failure -j "$jobs" --timeout 600 --repeat until-pass:2)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCRUSCOTTO_FUZZ=ON -DCRUSCOTTO_TESTS=OFF -DCRUSCOTTO_BENCH=OFF
ninja -C build-fuzz fuzz-all
for target in build-fuzz/fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz/seeds/${name%_fuzz}" ] && seeds=("fuzz/seeds/${name%_fuzz}")
  echo "fuzzing $name for ${FUZZ_SECONDS:-20} s"
  "$target" -max_total_time="${FUZZ_SECONDS:-20}" -rss_limit_mb=2048 -print_final_stats=0 "$corpus" "${seeds[@]}" \
    > "build-fuzz/$name.log" 2>&1 || { tail -50 "build-fuzz/$name.log"; exit 1; }
done
echo "fuzz targets ran clean"
