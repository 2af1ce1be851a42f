#!/usr/bin/env bash
# Builds Parvelin and runs every test: a normal build, then an AddressSanitizer and
# UndefinedBehaviorSanitizer build (with float-cast-overflow, which GCC's undefined set leaves
# out), then a ThreadSanitizer build of the thread tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

bash "$root/scripts/install-deps.sh"

# run_suite DIR SANITIZERS [TEST-REGEX [TARGET...]]
run_suite() {
  local dir=$1 sanitize=$2 filter=${3:-} notests=error
  shift 2; [ $# -gt 0 ] && shift
  [ -n "$filter" ] && notests=ignore
  echo "=== build $dir (sanitize: ${sanitize:-none})"
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPARVELIN_SANITIZE="$sanitize" >/dev/null
  local targets=() known
  known=$(cmake --build "$dir" --target help)
  for t in "$@"; do
    if grep -q "\.\.\. $t\$" <<<"$known"; then targets+=(--target "$t"); fi
  done
  cmake --build "$dir" -j "$jobs" "${targets[@]}"
  echo "=== test $dir"
  if [ -n "$filter" ]; then
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" -R "$filter" ${PARVELIN_TEST_EXCLUDE:+-E "$PARVELIN_TEST_EXCLUDE"} --no-tests=$notests
  else
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" --no-tests=$notests
  fi
}

run_suite "$root/build" ""
run_suite "$root/build-asan" "address,undefined,float-cast-overflow"
if [ -z "${PARVELIN_SKIP_TSAN:-}" ]; then
  # The blur's OpenMP threads are left out: libgomp is not instrumented, so TSan cannot see its barriers.
  PARVELIN_TEST_EXCLUDE='^Blur\.' run_suite "$root/build-tsan" "thread" "Thread" core_tests host_tests plugin_tests
fi
