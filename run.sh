#!/usr/bin/env bash
# Installs what is missing, builds the program (Release) and starts it, with the demo project
# unless a project file is given.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMOR_TESTS=OFF -DVELMOR_BENCH=OFF -DVELMOR_UNITY=ON >/dev/null
cmake --build build/release --target velmor velmor-refdb
# A new installation gets its reference EPSG database from PROJ's (seconds; an existing one is kept).
build/release/velmor-refdb --if-missing || echo "run.sh: no reference EPSG database could be built" >&2
project="${1:-}"
if [ -z "$project" ] && [ -f examples/demo/Demo.prj ]; then project="examples/demo/Demo.prj"; fi
if [ -n "$project" ]; then exec build/release/velmor "$project"; else exec build/release/velmor; fi
