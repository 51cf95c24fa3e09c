#!/usr/bin/env bash
# Builds the libFuzzer targets (clang) in build-fuzz and runs each of them.
#
#   tools/fuzz.sh                  the run CI makes: each target from its seeds in fuzz/seeds only,
#                                  with a fixed -seed and a fixed number of runs, so the same tree
#                                  always gets the same verdict
#   tools/fuzz.sh --hunt [SECONDS] [TARGET...]
#                                  a randomised hunt of SECONDS per target (default 600), with a
#                                  corpus that grows across hunts in build-fuzz/corpus
#
# A failing input is written to build-fuzz/crashes; copy it into fuzz/seeds/NAME/ with the fix,
# so the fixed run keeps trying it.
set -euo pipefail
cd "$(dirname "$0")/.."

hunt=false
seconds=600
if [ "${1:-}" = "--hunt" ]; then
  hunt=true
  shift
  if [[ "${1:-}" =~ ^[0-9]+$ ]]; then
    seconds=$1
    shift
  fi
fi

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCRUSCOTTO_FUZZ=ON -DCRUSCOTTO_SANITIZE=OFF -DCRUSCOTTO_TESTS=OFF -DCRUSCOTTO_BENCH=OFF \
  -DCRUSCOTTO_WERROR=ON >/dev/null
ninja -C build-fuzz -j "${JOBS:-$(nproc)}" fuzz-all

# Runs per target in the fixed run: about 15 s each on one core of a desktop machine.
declare -A runs=(
  [cache_entry]=1000000
  [ip_echo]=1000000
  [json_reader]=500000
  [number_parse]=300000
  [png_decode]=1000000
  [replay_reader]=500000
  [settings_reader]=50000
  [trips_reader]=1000000
)

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for target in build-fuzz/fuzz/*_fuzz; do
    name=$(basename "$target")
    names+=("${name%_fuzz}")
  done
fi
[ ${#names[@]} -gt 0 ] || { echo "no fuzz targets built" >&2; exit 1; }

# Addresses reach the comparison traces that steer the mutations: randomisation, but also the
# size of the environment and the checkout's path move them. The fixed run turns address
# randomisation off and leaves the comparison traces out, so a run from one seed makes the
# same inputs on every machine; the hunt keeps them.
fixed=(setarch -R)
if ! setarch -R true 2>/dev/null; then
  echo "warning: address randomisation cannot be turned off here; runs may differ" >&2
  fixed=()
fi

mkdir -p build-fuzz/crashes
for name in "${names[@]}"; do
  target="build-fuzz/fuzz/${name}_fuzz"
  [ -x "$target" ] || { echo "no fuzz target $name" >&2; exit 1; }
  seeds=()
  [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
  log="build-fuzz/$name.log"
  common=(-rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="build-fuzz/crashes/$name-")
  if $hunt; then
    # New inputs go to the first folder: the growing corpus, never fuzz/seeds.
    corpus="build-fuzz/corpus/$name"
    mkdir -p "$corpus"
    echo "hunting with $name for $seconds s"
    "$target" -seed=0 -max_total_time="$seconds" "${common[@]}" "$corpus" "${seeds[@]}" \
      >"$log" 2>&1 || { tail -50 "$log"; exit 1; }
  else
    [ -n "${runs[$name]:-}" ] || { echo "fuzz target $name has no run count in $0" >&2; exit 1; }
    # A fresh folder takes what the run finds, so nothing carries over to the next run.
    scratch="build-fuzz/scratch/$name"
    rm -rf "$scratch"
    mkdir -p "$scratch"
    echo "fuzzing $name: ${runs[$name]} runs from seed 1"
    "${fixed[@]}" "$target" -seed=1 -runs="${runs[$name]}" -reload=0 -use_cmp=0 "${common[@]}" \
      "$scratch" "${seeds[@]}" \
      >"$log" 2>&1 || { tail -50 "$log"; exit 1; }
  fi
done
echo "fuzz targets ran clean"
