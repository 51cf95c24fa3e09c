#!/usr/bin/env bash
# The benchmarks the budgets are judged by, each beside its floor measured in the same run,
# through X under Xvfb (1280x720x24) with SDL's x11 driver, as the window program runs; every
# figure comes with the machine's load. First on the whole machine, then the turning carousel and
# the replayed drive on two cores (taskset -c 0,1, the X server on them too). A Release build of
# its own in build-bench/ (without -Werror: GCC 12 warns falsely at -O3).
#   BENCH_FILTER=REGEX     only these benchmarks (on the whole machine)
#   CRUSCOTTO_DRIVE_SECONDS the replayed drive's length (600)
#   TWO_CORES=0             leave out the two-core runs; TWO_CORES=2,3 runs them on those cores
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-packages.sh
jobs=${JOBS:-$(nproc)}
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DCRUSCOTTO_TESTS=OFF \
  -DCRUSCOTTO_BENCH=ON -DCRUSCOTTO_SANITIZE=OFF -DCRUSCOTTO_FUZZ=OFF -DCRUSCOTTO_WERROR=OFF >/dev/null
ninja -C build-bench -j "$jobs" cruscotto_bench
export CRUSCOTTO_DRIVE_SECONDS=${CRUSCOTTO_DRIVE_SECONDS:-600}
bench=build-bench/bench/cruscotto_bench
budgets='HeadlessFrameBesideEasingLoop|WindowStart|IdleWindowBesideRectangles|IdleMemoryBesideBareWindow|WholeFramesBesideQuad/1280|TurningInWindow'

under_x() {
  xvfb-run -a -s "-screen 0 1280x720x24 -nolisten tcp" \
    env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$bench" --benchmark_counters_tabular=true "$@"
}

echo "== the whole machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
under_x --benchmark_filter="${BENCH_FILTER:-$budgets}"
# How busy the cores are with other work, over two seconds: on a shared machine the two-core
# figures need two quiet ones.
busy() {
  local a b
  a=$(grep -E '^cpu[0-9]+ ' /proc/stat); sleep 2; b=$(grep -E '^cpu[0-9]+ ' /proc/stat)
  paste <(echo "$a") <(echo "$b") | awk '{ u = ($13+$14+$15+$18+$19) - ($2+$3+$4+$7+$8);
    i = ($16+$17) - ($5+$6); printf "%s %.0f%%  ", $1, 100 * u / (u + i) } END { print "" }'
}
cores=${TWO_CORES:-0,1}
if [ "$cores" != 0 ] && [ -z "${BENCH_FILTER:-}" ]; then
  echo "== two cores (taskset -c $cores): load $(cut -d' ' -f1-3 /proc/loadavg); busy: $(busy)"
  taskset -c "$cores" bash -c "$(declare -f under_x); bench=$bench; under_x --benchmark_filter='TurningInWindow|DriveInWindow'"
  echo "== busy after: $(busy)"
fi
echo "== done: load $(cut -d' ' -f1-3 /proc/loadavg)"
