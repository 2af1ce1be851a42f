#!/usr/bin/env bash
# Renders the reference frames anew into tests/data/reference and writes each rendered frame and
# its difference from the previous reference (red where it is beyond the tests' tolerance) to
# build/reference-out. Look at the differences, then commit the frames that changed on purpose.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
out=$build/reference-out

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target plugin_tests
rm -rf "$out"
env QT_QPA_PLATFORM=offscreen PARVELIN_UPDATE_REFERENCE=1 PARVELIN_REFERENCE_OUT="$out" \
  "$build/tests/plugin_tests" --gtest_filter='Frames/ReferenceFrames.*' --gtest_brief=1 |
  grep -E '^[a-z0-9-]+: |FAILED' || true
echo "rendered frames and difference images: $out"
git -C "$root" status --short -- tests/data/reference
