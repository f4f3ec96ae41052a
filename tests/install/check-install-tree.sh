#!/usr/bin/env bash
# Installs the build tree into a scratch prefix and checks what lands where: the program and its tool,
# the guides and the release notes where the Help menu finds them, the desktop entry (valid), the icon,
# the project file type and the report fonts' licence.
set -euo pipefail
build="$1"
prefix="$2"
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
expected="bin/velmor
bin/velmor-refdb
share/applications/velmor.desktop
share/doc/velmor/report-fonts-OFL.txt
share/icons/hicolor/scalable/apps/velmor.svg
share/mime/packages/velmor.xml
share/velmor/Manual/CRS_Manual.pdf
share/velmor/Manual/MultiPlot_Manual.pdf
share/velmor/Manual/Velmor_Manual.pdf
share/velmor/Velmor_Release.pdf"
actual="$(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)"
if [ "$actual" != "$expected" ]; then
  echo "installed tree differs:"; diff <(echo "$expected") <(echo "$actual") || true; exit 1
fi
for tool in bin/velmor bin/velmor-refdb; do
  [ -x "$prefix/$tool" ] || { echo "$tool is not executable"; exit 1; }
done
entry="$prefix/share/applications/velmor.desktop"
if command -v desktop-file-validate >/dev/null; then
  out="$(desktop-file-validate "$entry" 2>&1)" || { echo "$out"; exit 1; }
  [ -z "$out" ] || { echo "$out"; exit 1; }
else
  echo "desktop-file-validate missing (tools/install-deps.sh installs desktop-file-utils)"; exit 1
fi
for key in "Name=Velmor" "Exec=velmor %F" "Icon=velmor" "Categories=Science;Geoscience;" \
           "MimeType=application/x-velmor-project;"; do
  grep -qxF "$key" "$entry" || { echo "the desktop entry lacks $key"; exit 1; }
done
grep -q 'type="application/x-velmor-project"' "$prefix/share/mime/packages/velmor.xml"
grep -q 'value="\[APPLICATION\]"' "$prefix/share/mime/packages/velmor.xml"
for document in Manual/Velmor_Manual Manual/CRS_Manual Manual/MultiPlot_Manual Velmor_Release; do
  head -c 5 "$prefix/share/velmor/$document.pdf" | grep -q '^%PDF-' || { echo "$document.pdf is no PDF"; exit 1; }
done
# A project file and a shapefile's projection file, both .prj, are told apart by their first line.
if command -v update-mime-database >/dev/null && command -v gio >/dev/null; then
  update-mime-database "$prefix/share/mime" >/dev/null 2>&1
  printf '[APPLICATION]\r\nVersion=8.70\r\n' >"$prefix/Survey.prj"
  printf 'GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",SPHEROID["WGS_1984",6378137,298.257223563]]]' >"$prefix/coast.prj"
  type_of() { XDG_DATA_DIRS="$prefix/share:/usr/share" XDG_DATA_HOME="$prefix/none" gio info -a standard::content-type "$1" | sed -n 's/.*standard::content-type: //p'; }
  [ "$(type_of "$prefix/Survey.prj")" = "application/x-velmor-project" ] || { echo "a project file is $(type_of "$prefix/Survey.prj")"; exit 1; }
  [ "$(type_of "$prefix/coast.prj")" != "application/x-velmor-project" ] || { echo "a projection file is taken for a project"; exit 1; }
fi
# The installed tool finds the databases folder in $HOME, not in the account's entry.
home="$prefix/home"
mkdir -p "$home/Nolt/Databases/EPSG"
touch "$home/Nolt/Databases/EPSG/epsg.db"
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$home" "$prefix/bin/velmor-refdb" --if-missing --from /nonexistent/proj.db ||
  { echo "velmor-refdb did not find the database under \$HOME"; exit 1; }
rm -rf "$prefix"
echo "install tree ok"
