#!/usr/bin/env bash
# The main job of scripts/build.sh: makes one demo setup program from demo/ per installer stub
# (plainstub, wizardstub, skinstub) with parcelo-cli build under Wine (Windows paths), and the
# plainstub one natively too (POSIX paths), lists what went in, and tells which is which and
# how to run them.
#
#   bash scripts/demo.sh
#     PARCELO_BUILD overrides build/win64, PARCELO_NATIVE overrides build/native,
#     PARCELO_DEMO overrides build/demo (the output folder).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
win=${PARCELO_BUILD:-$root/build/win64}
native=${PARCELO_NATIVE:-$root/build/native}
out=${PARCELO_DEMO:-$root/build/demo}
wine_run=$root/scripts/wine-run.sh

# The Windows name of a Linux path on Wine's drive Z:.
winpath() { echo "Z:$(echo "$1" | tr / '\\')"; }

# demo/demo.pcl lists its files by bare name; the builder and the stubs expect full paths, and
# those differ between the systems. Writes the profile with FOLDER (final separator included)
# put in front of every file line; line ends stay CR LF.
write_profile() {  # write_profile TARGET FOLDER
  local line index=0
  while IFS= read -r line; do
    if ((index >= 7)); then line=$2$line; fi
    printf '%s\n' "$line"
    index=$((index + 1))
  done <"$root/demo/demo.pcl" >"$1"
}

stubs="plain wizard skin"
uninstaller=$win/builder/unistall.dll
program=$win/demo/program/hello.exe
for built in "$uninstaller" "$program" $(for s in $stubs; do echo "$win/builder/${s}stub.pcls"; done); do
  [ -f "$built" ] || { echo "missing $built: run scripts/configure.sh first" >&2; exit 1; }
done

# The distribution's files: demo/files/ and the demo's own program, built by the project.
rm -rf "$out"
mkdir -p "$out/files"
cp -p "$root"/demo/files/* "$program" "$out/files/"
write_profile "$out/demo-linux.pcl" "$out/files/"
write_profile "$out/demo-windows.pcl" "$(winpath "$out/files")\\"

"$native/tools/parcelo-cli" build "$out/demo-linux.pcl" --stub "$win/builder/plainstub.pcls" \
  --uninstaller "$uninstaller" --out "$out/Setupdemo-linux.exe"
for s in $stubs; do
  "$wine_run" "$win/tools/parcelo-cli.exe" build "$(winpath "$out/demo-windows.pcl")" \
    --stub "$(winpath "$win/builder/${s}stub.pcls")" --uninstaller "$(winpath "$uninstaller")" \
    --out "$(winpath "$out/Setupdemo-$s.exe")"
done

echo "-- parcelo-cli list $(winpath "$out/Setupdemo-plain.exe") (under Wine)"
"$wine_run" "$win/tools/parcelo-cli.exe" list "$(winpath "$out/Setupdemo-plain.exe")"
echo "-- parcelo-cli list ${out#$root/}/Setupdemo-linux.exe"
"$native/tools/parcelo-cli" list "$out/Setupdemo-linux.exe"

echo "Demo setup programs, one per installer stub (made under Wine from Windows paths):"
echo "    $out/Setupdemo-plain.exe   plainstub: one dialog, \"Установить\""
echo "    $out/Setupdemo-wizard.exe  wizardstub: a four-page wizard, \"Далее >>\" ... \"Завершить\""
echo "    $out/Setupdemo-skin.exe    skinstub: a borderless skinned window, link \"Установить\""
echo "and $out/Setupdemo-linux.exe (plainstub, made natively from POSIX paths)."
echo "To install the demo under Wine (a window; needs an X display, e.g. xvfb-run -a):"
echo "    scripts/wine-run.sh $out/Setupdemo-wizard.exe"
echo "Each installs into C:\\Program Files\\demo of the prefix $win/wineprefix, adds the"
echo "Start-menu group \"demo\" (hello.exe and the uninstaller) and registers the uninstaller."
