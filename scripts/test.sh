#!/usr/bin/env bash
# Builds Parvelin and runs every test: a normal build, then an AddressSanitizer and
# UndefinedBehaviorSanitizer build, then a ThreadSanitizer build of the thread tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

bash "$root/scripts/install-deps.sh"

run_suite() {
  local dir=$1 sanitize=$2 filter=${3:-} notests=error
  [ -n "${3:-}" ] && notests=ignore
  echo "=== build $dir (sanitize: ${sanitize:-none})"
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPARVELIN_SANITIZE="$sanitize" >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "=== test $dir"
  if [ -n "$filter" ]; then
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" -R "$filter" --no-tests=$notests
  else
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" --no-tests=$notests
  fi
}

run_suite "$root/build" ""
run_suite "$root/build-asan" "address,undefined"
if [ -z "${PARVELIN_SKIP_TSAN:-}" ]; then
  run_suite "$root/build-tsan" "thread" "Thread"
fi
