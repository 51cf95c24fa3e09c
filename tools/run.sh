#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the dashboard and starts it. It builds only the program
# in build/ and leaves the other options as they are, so tools/test.sh's tests stay there.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-packages.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
ninja -C build cruscotto
exec build/cruscotto "$@"
