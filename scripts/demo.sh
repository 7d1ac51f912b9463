#!/usr/bin/env bash
# The main job of scripts/build.sh: makes one demo setup program from demo/ per installer stub
# (plainstub, wizardstub, skinstub) with the native parcelo-cli build and the 32-bit release
# stubs, lists what went in, and tells which is which and how to run them. No Wine: a setup
# program made on Linux is the one Windows makes (tests/suites/linux_build.sh).
#
#   bash scripts/demo.sh
#     PARCELO_BUILD overrides build/win32 (the stubs, the uninstaller, the demo's program),
#     PARCELO_NATIVE overrides build/native, PARCELO_DEMO overrides build/demo (the output).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
win=${PARCELO_BUILD:-$root/build/win32}
native=${PARCELO_NATIVE:-$root/build/native}
out=${PARCELO_DEMO:-$root/build/demo}
cli=$native/tools/parcelo-cli

stubs="plain wizard skin"
uninstaller=$win/builder/unistall.dll
program=$win/demo/program/hello.exe
for built in "$cli" "$uninstaller" "$program" $(for s in $stubs; do echo "$win/builder/${s}stub.pcls"; done); do
  [ -f "$built" ] || { echo "missing $built: run scripts/configure.sh --main first" >&2; exit 1; }
done

# The distribution: demo/files/ and the demo's own program, built by the project, beside the
# profile, which lists them by bare name (a line that is not a full path counts from the
# profile's folder, on either system).
rm -rf "$out"
mkdir -p "$out/files"
cp -p "$root"/demo/files/* "$program" "$root/demo/demo.pcl" "$out/files/"
for s in $stubs; do
  "$cli" build "$out/files/demo.pcl" --stub "$win/builder/${s}stub.pcls" \
    --uninstaller "$uninstaller" --out "$out/Setupdemo-$s.exe"
done

echo "-- parcelo-cli list ${out#$root/}/Setupdemo-wizard.exe"
"$cli" list "$out/Setupdemo-wizard.exe"
echo "Demo setup programs, one per installer stub:"
echo "    $out/Setupdemo-plain.exe   plainstub: one dialog, \"Установить\""
echo "    $out/Setupdemo-wizard.exe  wizardstub: a four-page wizard, \"Далее >>\" ... \"Завершить\""
echo "    $out/Setupdemo-skin.exe    skinstub: a borderless skinned window, link \"Установить\""
echo "To install the demo under Wine (a window; needs an X display, e.g. xvfb-run -a, and a Wine"
echo "that runs 32-bit programs):"
echo "    scripts/wine-run.sh $out/Setupdemo-wizard.exe"
echo "Each installs into C:\\Program Files\\demo of the prefix build/win64/wineprefix, adds the"
echo "Start-menu group \"demo\" (hello.exe and the uninstaller) and registers the uninstaller."
