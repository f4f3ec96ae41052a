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
# The demo is opened as a copy in the user's data folder, made on first use and kept after: the
# program writes into a project's folder (the project file, its database and reports), and the
# checkout stays as it is.
if [ -z "$project" ] && [ -f examples/demo/Demo.prj ]; then
  data_home=${XDG_DATA_HOME:-}
  [[ "$data_home" == /* ]] || data_home="$HOME/.local/share"
  demo="$data_home/velmor/Demo"
  if [ ! -f "$demo/Demo.prj" ]; then
    mkdir -p "$demo"
    cp -R -n examples/demo/SPS "$demo/"
    cp -n examples/demo/Demo.prj "$demo/"
  fi
  project="$demo/Demo.prj"
fi
if [ -n "$project" ]; then exec build/release/velmor "$project"; else exec build/release/velmor; fi
