#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds everything and runs every test: the source format, the
# normal build, the AddressSanitizer + UndefinedBehaviorSanitizer build, and the fixed fuzz run.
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

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCRUSCOTTO_TESTS=ON \
  -DCRUSCOTTO_BENCH=ON -DCRUSCOTTO_SANITIZE=OFF -DCRUSCOTTO_FUZZ=OFF -DCRUSCOTTO_WERROR=ON
ninja -C build -j "$jobs"
run_tests build 300

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCRUSCOTTO_TESTS=ON \
  -DCRUSCOTTO_BENCH=OFF -DCRUSCOTTO_SANITIZE=ON -DCRUSCOTTO_FUZZ=OFF -DCRUSCOTTO_WERROR=ON
ninja -C build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_tests build-asan 600

tools/fuzz.sh
