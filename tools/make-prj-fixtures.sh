#!/usr/bin/env bash
# Writes the ".prj" texts of the background-graphics tests: each CRS below as PROJ's projinfo writes
# it in ESRI's dialect and in GDAL's (OGC WKT1), one line each, under tests/fixtures/prj.
#
# usage: tools/make-prj-fixtures.sh   (run by hand, from the checkout; needs proj-bin)
set -euo pipefail
cd "$(dirname "$0")/.."
out=tests/fixtures/prj
# Grids of the methods the texts name, twins (25832 and 3044, 32661 and 5041 share their values),
# neighbours on the same base, and the geographic systems they stand on.
codes=(32631 32632 23031 25832 25833 3044 31467 31468 3068 2154 3942 27571 27572 3395 3994 3375 3376 2056 21781
       5070 26915 32661 5041 3031 3413 3035 4326 4258 4171 4314 4807 4742 4269 4150 4149 4230)
mkdir -p "$out/esri" "$out/gdal"
for code in "${codes[@]}"; do
  projinfo -q --single-line -o WKT1_ESRI "EPSG:$code" > "$out/esri/$code.prj"
  projinfo -q --single-line -o WKT1_GDAL "EPSG:$code" > "$out/gdal/$code.prj"
done
