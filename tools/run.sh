#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the dashboard and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-packages.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCRUSCOTTO_TESTS=OFF -DCRUSCOTTO_BENCH=OFF
ninja -C build cruscotto
exec build/cruscotto "$@"
