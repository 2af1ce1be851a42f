#!/usr/bin/env bash
# Sets up the machine, builds Parvelin and assembles build/parvelin.ofx.bundle.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PARVELIN_BUILD_DIR:-$root/build}

bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)"
echo "Bundle: $build/parvelin.ofx.bundle"
