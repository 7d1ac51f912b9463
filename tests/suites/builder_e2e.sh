#!/usr/bin/env bash
# End-to-end test of the real Parcelo.exe under Wine and Xvfb: a helper program drives the
# window from outside by window messages (name, description, uninstaller, add files through the
# real open dialog, save, new, open, save again, exit); this script checks the profiles' bytes
# and saves screenshots of both tabs as build/.../e2e/builder-tab1.png and builder-tab2.png, and
# of the add-files dialog as builder-add-dialog.png.
# Then a second builder is used by the keyboard alone, with real key events (xdotool): typing,
# Enter in the description and in the name box, Tab and Shift+Tab round the controls and out of
# the description, Esc in the description box; screenshots builder-keys-description.png and
# builder-keys-warning.png.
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
# WORK is the driver's work folder, the rest its mode.
session() {
  local folder=$1; shift
  desktop_session "$folder" "$work/builder" parcelo_e2e \
    "$(winpath "$driver")" "$(winpath "$folder/app/Parcelo.exe")" "$(winpath "$folder")\\" "$@"
}
if [ "$mode" = session ]; then shift; session "$@"; exit 0; fi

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

# The keyboard run's own builder folder.
keys=$work/keys
mkdir -p "$keys"
cp -a "$work/app" "$keys/"

link_wine_fonts

timeout 300 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --session "$root" "$work"
echo "--- driver log"
cat "$work/driver.log" 2>/dev/null
timeout 300 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --session "$root" "$keys" keys
echo "--- driver log, keyboard"
cat "$keys/driver.log" 2>/dev/null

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
check ScreenshotAddDialog test -s "$work/builder-add-dialog.png"

# The keyboard run.
said() { grep -qxF "$1" "$keys/driver.log"; }
uninstaller='Добавить в дистрибутив Unistall (154 Кб.)'
check KeysDriverFinished said DONE
check KeysFocusStartsInTheNameBox said 'focus at start: name box'
check KeysTypedIntoTheNameBox said 'name typed: Demo'
check KeysEnterStartsANewLineInTheDescription said 'description typed: Line one|Line two, focus description box'
check KeysTabLeavesTheDescription said "Tab out of the description box: $uninstaller"
check KeysShiftTabGoesBack said 'Shift+Tab twice: name box'
check KeysTabGoesRound said "Tab round: description box, $uninstaller, interface list, Новый, Открыть, Сохранить, Создать Setup, Выход, tabs, name box"
check KeysShiftTabGoesRoundBack said "Shift+Tab round: tabs, Выход, Создать Setup, Сохранить, Открыть, Новый, interface list, $uninstaller, description box, name box"
check KeysEnterInTheNameBoxCreatesTheSetup said 'Enter in the name box: Создание дистрибутива не возможно, так как введены не все данные или не выбраны файлы!'
check KeysEscInTheDescriptionClosesTheBuilder said 'Esc in the description box: exited'
check ScreenshotKeysDescription test -s "$work/builder-keys-description.png"
check ScreenshotKeysWarning test -s "$work/builder-keys-warning.png"
finish
