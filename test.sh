#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and the address and undefined-behaviour
# sanitizers, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
build=build/test
jobs=${JOBS:-$(nproc)}
# A batch of 32 sanitized units takes up to 1.2 GB to compile: no more compilers than memory holds.
compile_jobs=$(awk -v jobs="$jobs" '/^MemAvailable:/ { n = int($2 / 1500000); print (n < 1 ? 1 : (n < jobs ? n : jobs)) }' /proc/meminfo)
# -Og with line tables only: the sanitizers stay effective, the libraries compile in little more than
# half the time of -O1 and the tests run at nearly its speed. Each folder's units are compiled in
# batches of 32, which parse the shared headers once per batch. The benchmarks are built for
# measuring, in a Release build of their own (bench/), not here: no test runs them.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-Og -g1 -DNDEBUG" \
  -DVELMOR_WERROR=ON -DVELMOR_SANITIZE=ON -DVELMOR_UNITY=ON -DVELMOR_UNITY_BATCH=32 -DVELMOR_BENCH=OFF >/dev/null
cmake --build "$build" -j "$compile_jobs"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
log="$build/ctest.log"
status=0
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@" 2>&1 | tee "$log" || status=$?
# A suite may be skipped here only for a reason listed in tests/allowed-skips.txt (a tool or data this
# machine may lack); any other skipped suite fails the run, so that a skip never hides a failure.
mapfile -t skipped < <(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$log")
if [ ${#skipped[@]} -gt 0 ]; then
  echo "Skipped suites:"
  for suite in "${skipped[@]}"; do
    reason=$(awk -v s="$suite" '$1 == s { $1 = ""; sub(/^ +/, ""); print; exit }' tests/allowed-skips.txt)
    if [ -n "$reason" ]; then
      echo "  $suite: $reason"
    else
      echo "  $suite: not allowed to skip"
      [ "$status" -ne 0 ] || status=1
    fi
  done
fi
exit "$status"
