#!/usr/bin/env bash
# End-to-end test of the real Parcelo.exe under Wine and Xvfb: a helper program drives the
# window from outside by window messages (name, description, uninstaller, add files through the
# real open dialog, save, new, open, save again, exit); this script checks the profiles' bytes
# and saves screenshots of both tabs as build/.../e2e/builder-tab1.png and builder-tab2.png.
#
#   bash tests/suites/builder_e2e.sh ROOT      (PARCELO_BUILD overrides ROOT/build/win64)
#
# Prints one GoogleTest-style verdict per check and the totals.
set -uo pipefail
mode=run
if [ "${1:-}" = --session ]; then mode=session; shift; fi
root=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
build=${PARCELO_BUILD:-$root/build/win64}
exe=$build/builder/Parcelo.exe
driver=$build/tests/builder_e2e_driver.exe
work=$build/e2e
suite=builder_e2e
source "$root/tests/suites/lib/wine_e2e.bash"

# Inside the virtual X server: the driver runs on its own Wine desktop and starts the builder
# there; each screenshot request is answered with a picture of the whole screen.
session() {
  desktop_session "$work" "$work/builder" parcelo_e2e \
    "$(winpath "$driver")" "$(winpath "$work/app/Parcelo.exe")" "$(winpath "$work")\\"
}
if [ "$mode" = session ]; then session; exit 0; fi

if [ ! -f "$exe" ] || [ ! -f "$driver" ]; then
  echo "missing $exe or $driver"
  failed=1
  finish
fi

# A fresh builder folder: the program, two installer stubs, and the files to add.
rm -rf "$work"
mkdir -p "$work/app" "$work/files" "$work/out"
cp "$exe" "$work/app/"
printf 'stub' > "$work/app/plainstub.pcls"
printf 'stub' > "$work/app/wizardstub.pcls"
printf 'one\n' > "$work/files/one.txt"
head -c 1536 /dev/zero > "$work/files/two.bin"

link_wine_fonts

timeout 300 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --session "$root"

echo "--- driver log"
cat "$work/driver.log" 2>/dev/null

# The profile as the builder must write it: ANSI (code page 1251), CR LF after every line.
expected() {
  {
    printf 'Моя программа\r\n1\r\n\r\n\r\n\r\n\r\nПервая строкаВторая\r\n'
    printf '%s\r\n' "$(winpath "$work/files/one.txt")" "$(winpath "$work/files/two.bin")"
  } | iconv -f UTF-8 -t CP1251
}
saved=$work/out/$(printf 'SetupМояпрограмма.pcl')
check DriverFinished grep -qx DONE "$work/driver.log"
check SaveProposesSetupName grep -qx 'proposed: SetupМояпрограмма' "$work/driver.log"
check ProfileBytes cmp -s <(expected) "$saved"
check NewClearsTheWindow grep -qx 'after new: rows 0, name ""' "$work/driver.log"
check OpenFillsTheWindow grep -qx 'opened: rows 2, name "Моя программа"' "$work/driver.log"
check SavedAgainIdentical cmp -s "$saved" "$work/out/again.pcl"
check ExitEndsTheProgram grep -qx exited "$work/driver.log"
check ScreenshotTab1 test -s "$work/builder-tab1.png"
check ScreenshotTab2 test -s "$work/builder-tab2.png"
finish
