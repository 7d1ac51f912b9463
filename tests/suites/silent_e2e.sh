#!/usr/bin/env bash
# Unattended installs and uninstalls end to end under Wine, for every stub that is built
# (plainstub, wizardstub, skinstub): a setup program made by parcelo-cli.exe build is run with
# /S /LOG= /D= into a folder with a blank (and Cyrillic letters) in its name, the /D= folder
# unquoted through cmd, then quoted as launchers pass it; the files, the Start-menu group, the
# uninstall key and the log are checked, the exit code is 0. A stub without a distribution
# exits with 2, an install into a folder that cannot be made with 1 and the reason in the log.
# The uninstaller's /S removes everything recorded (exit 0), and keeps a file the user changed
# (exit 1). Uninstall, install again and restart (wineboot -r): the new uninstaller is there
# and works. Last, wrong arguments without /S: the message box listing the switches (screenshot
# build/win64/silent-e2e/shot-arguments.png) and the exit code 2.
#
#   bash tests/suites/silent_e2e.sh ROOT      (PARCELO_BUILD overrides ROOT/build/win64)
set -uo pipefail
mode=run
if [ "${1:-}" = --session ]; then mode=session; shift; fi
root=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
build=${PARCELO_BUILD:-$root/build/win64}
work=$build/silent-e2e
suite=silent_e2e
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
source "$root/tests/suites/lib/wine_e2e.bash"
source "$root/tests/suites/lib/install_session.bash"
install_target Проверка
source "$root/tests/suites/lib/install_checks.bash"

# The install folder: a blank and Cyrillic letters in its name.
folder_name='Мои программы'
install_dir=$WINEPREFIX/drive_c/$folder_name/$name
win_install_dir="C:\\$folder_name\\$name"

# Inside the virtual X server: the setup program with a wrong argument; its message box is
# photographed and answered with Enter, and the exit code kept in $work/arguments.rc.
session() {
  "$wine_run" "$work/Setup-plainstub.exe" /X >>"$work/wine.log" 2>&1 &
  local pid=$! box=
  for _ in $(seq 1 150); do
    box=$(xdotool search --name '^Setup Parcelo$' 2>/dev/null | head -1)
    [ -n "$box" ] && break
    sleep 0.2
  done
  sleep 1
  import -window root "$work/shot-arguments.png"
  [ -n "$box" ] && xdotool windowfocus --sync "$box" key Return 2>/dev/null
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
  kill "$pid" 2>/dev/null
  wait "$pid"
  echo $? >"$work/arguments.rc"
}
if [ "$mode" = session ]; then session; exit 0; fi

# setup ARGUMENTS...: runs the setup program $setup with ARGUMENTS (Wine quotes an argument
# with blanks); prints the exit code.
setup() { "$wine_run" "$setup" "$@" >>"$work/wine.log" 2>&1; echo $?; }
# setup_line LINE: runs the setup program $setup with the argument line LINE as it is
# (through cmd); prints the exit code.
setup_line() { "$wine_run" cmd /c "$(winpath "$setup") $1" >>"$work/wine.log" 2>&1; echo $?; }
# uninstall ARGUMENTS...: runs the uninstaller from the Windows folder; prints the exit code.
uninstall() { "$wine_run" "C:\\windows\\unistall$name.exe" "$@" >>"$work/wine.log" 2>&1; echo $?; }
# logged LINE: the log holds LINE.
logged() { grep -qxF "$1" <(tr -d '\r' <"$work/setup.log"); }
# shortcut_logged: the log names the program's shortcut and its target.
shortcut_logged() {
  tr -d '\r' <"$work/setup.log" | grep -F "\\hello.exe.lnk -> $win_install_dir\\hello.exe" |
    grep -q '^Ярлык: '
}
# log_ends TEXT: the log's last line is TEXT.
log_ends() { [ "$(tail -1 "$work/setup.log" | tr -d '\r')" = "$1" ]; }

for needed in "$build/builder/plainstub.pcls" "$build/builder/unistall.dll" \
  "$build/tools/parcelo-cli.exe" "$build/demo/program/hello.exe"; do
  [ -f "$needed" ] || { echo "missing $needed"; failed=1; finish; }
done

rm -rf "$work"
mkdir -p "$work"
make_distribution
printf 'in the way' >"$work/a-file"

for stub in plainstub wizardstub skinstub; do
  [ -f "$build/builder/$stub.pcls" ] || { skip_case "$stub" "not built"; continue; }
  setup=$work/Setup-$stub.exe
  build_setup "$build/builder/$stub.pcls" "$setup"
  check "${stub}SetupProgramBuilt" test -s "$setup"

  # The folder as the rest of the line, blanks and all.
  clean_install
  check "${stub}SilentInstallExitsZero" test "$(setup_line "/S /LOG=$(winpath "$work/setup.log") /D=$win_install_dir")" = 0
  check_installed "${stub}Silent" "$install_dir" "$win_install_dir"
  check "${stub}LogNamesTheFiles" logged "Файл: $win_install_dir\\data.bin"
  check "${stub}LogNamesTheShortcut" shortcut_logged
  check "${stub}LogNamesTheValues" logged "Реестр: $key\\QuietUninstallString = \"C:\\windows\\unistall$name.exe\" /S"
  check "${stub}LogSaysDone" log_ends "Установка выполнена."

  # The uninstaller's /S: everything recorded goes, the exit code is 0.
  check "${stub}SilentUninstallExitsZero" test "$(uninstall /S)" = 0
  check "${stub}SilentUninstallRemovesTheFolder" test ! -e "$install_dir"
  check "${stub}SilentUninstallRemovesTheGroup" test -z "$(start_group)"
  check "${stub}SilentUninstallRemovesTheKey" key_gone

  # Quoted as a whole, as launchers that quote every argument pass it: the same install.
  clean_install
  check "${stub}QuotedFolderExitsZero" test "$(setup /S "/D=$win_install_dir")" = 0
  check "${stub}QuotedFolderInstallsTheSameFiles" same_files "$install_dir"

  # A file the user changed stays, and says so by the exit code; the rest goes.
  printf 'изменено' >>"$install_dir/readme.txt"
  check "${stub}UninstallKeepingAChangedFileExitsOne" test "$(uninstall /S)" = 1
  check "${stub}ChangedFileKept" test -f "$install_dir/readme.txt"
  check "${stub}UnchangedFilesRemoved" test ! -e "$install_dir/data.bin" -a ! -e "$install_dir/hello.exe"
  check "${stub}KeyRemovedAfterKeeping" key_gone
  clean_install

  # The stub alone carries no distribution.
  cp "$build/builder/$stub.pcls" "$work/bare.exe"
  check "${stub}NoDistributionExitsTwo" test "$(setup=$work/bare.exe; setup /S)" = 2

  # A folder that cannot be made: a file stands where its parent should be.
  rm -f "$work/setup.log"
  check "${stub}UnwritableFolderExitsOne" test "$(setup /S "/LOG=$(winpath "$work/setup.log")" "/D=$(winpath "$work/a-file")\\app")" = 1
  check "${stub}UnwritableFolderReasonLogged" grep -q "^Ошибка: .*a-file" "$work/setup.log"
  check "${stub}UnwritableFolderLogSaysCode" log_ends "Установка не выполнена. Код завершения: 1"
  check "${stub}UnwritableFolderWritesNoKey" key_gone
done

# The uninstaller refuses arguments it does not know, touching nothing.
setup=$work/Setup-plainstub.exe

# A drive root as the folder: the uninstaller would refuse it, so the install does too, before
# writing anything.
rm -f "$work/setup.log"
check DriveRootExitsOne test "$(setup /S "/LOG=$(winpath "$work/setup.log")" '/D=C:\')" = 1
check DriveRootReasonLogged grep -q "^Ошибка: Программу нельзя установить в корень диска" "$work/setup.log"
check DriveRootWritesNothing test ! -e "$WINEPREFIX/drive_c/hello.exe" -a ! -e "$WINEPREFIX/drive_c/unistall$name.exe"
check DriveRootWritesNoKey key_gone

clean_install
setup /S "/D=$win_install_dir" >/dev/null
check UninstallerWrongArgumentExitsTwo test "$(uninstall /S /X)" = 2
check UninstallerWrongArgumentKeepsTheInstall same_files "$install_dir"
uninstall /S >/dev/null
clean_install

# A reinstall before the restart keeps a working uninstaller: the one that removed the program
# put its own file aside and scheduled only that name for deletion at the restart.
setup /S "/D=$win_install_dir" >/dev/null
check ReinstallBeforeRestartFirstUninstallExitsZero test "$(uninstall /S)" = 0
check ReinstallBeforeRestartSetupExitsZero test "$(setup /S "/D=$win_install_dir")" = 0
"$wine_run" wineboot -r >>"$work/wine.log" 2>&1
check ReinstallBeforeRestartKeepsTheUninstaller test -f "$uninstaller"
check ReinstallBeforeRestartLeavesNoAsideCopy test -z "$(ls "$windows" | grep -i "^unistall$name\.exe\.")"
check ReinstallBeforeRestartUninstallerWorks test "$(uninstall /S)" = 0
check ReinstallBeforeRestartUninstallRemovesTheFolder test ! -e "$install_dir"
clean_install

# Wrong arguments without /S: a message box lists the switches, the exit code is 2.
/usr/lib/wine/wineserver -k 2>/dev/null; sleep 1
timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --session "$root"
/usr/lib/wine/wineserver -k 2>/dev/null; sleep 1
check WrongArgumentsExitTwo test "$(tr -dc 0-9 <"$work/arguments.rc" 2>/dev/null)" = 2
finish
