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
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"
