#!/usr/bin/env bash
# End-to-end test of a setup program made with plainstub, under Wine and Xvfb, as a user runs
# it: parcelo-cli.exe build makes the setup program (plainstub, the uninstaller, a program, a
# text and a larger data file); the setup program is started on a Wine desktop, "Установить"
# is pressed with the keyboard (xdotool) and the success box answered. Then the installed files
# must equal their sources byte for byte, the Start-menu group must hold the program's and the
# uninstaller's shortcuts with the right targets, and the uninstall key every value. Then
# unistall<name>.exe is started from the Windows folder and confirmed: the files, shortcuts and
# key are gone, a file the user added stays. Last, the same setup program signed with
# osslsigncode installs the same files. Screenshots: build/win64/install-e2e/shot-*.png.
#
#   bash tests/suites/install_e2e.sh ROOT      (PARCELO_BUILD overrides ROOT/build/win64)
set -uo pipefail
mode=run
if [ "${1:-}" = --session ]; then mode=session; shift; fi
root=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
build=${PARCELO_BUILD:-$root/build/win64}
work=$build/install-e2e
suite=install_e2e
source "$root/tests/suites/lib/wine_e2e.bash"
source "$root/tests/suites/lib/install_session.bash"
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
install_target Проверка
source "$root/tests/suites/lib/install_checks.bash"

session() {
  : >"$work/session.log"
  install "$work/Setup.exe" install
  echo installed >>"$work/session.log"
}
session_uninstall() {
  local pid
  pid=$(on_desktop 'C:\windows\unistall'"$name"'.exe')
  sleep 5
  shot uninstall-confirm
  press Return                               # "Yes": remove the program
  sleep 4
  shot uninstall-done
  press Return                               # the final message's OK
  wait_gone "$pid" 30
  echo uninstalled >>"$work/session.log"
}
session_signed() {
  install "$work/Setup-signed.exe" signed
  echo signed installed >>"$work/session.log"
}
if [ "$mode" = session ]; then "$2"; exit 0; fi

for needed in "$build/builder/plainstub.pcls" "$build/builder/unistall.dll" \
  "$build/tools/parcelo-cli.exe" "$build/demo/program/hello.exe"; do
  [ -f "$needed" ] || { echo "missing $needed"; failed=1; finish; }
done

rm -rf "$work"
mkdir -p "$work"
link_wine_fonts
make_distribution
build_setup "$build/builder/plainstub.pcls" "$work/Setup.exe"
check SetupProgramBuilt test -s "$work/Setup.exe"

clean_install
gui session
check SetupCaption grep -qx "install caption: Setup: $name" "$work/session.log"
check_installed "" "$install_dir" "C:\\Program Files\\$name"

# The uninstaller, started from the Windows folder; the user's own file must stay.
printf 'мои заметки' >"$install_dir/notes.txt"
gui session_uninstall
check UninstallRemovesTheFiles files_gone "$install_dir"
check UninstallKeepsTheUsersFile test -f "$install_dir/notes.txt"
check UninstallRemovesTheGroup test -z "$(start_group)"
check UninstallRemovesTheKey key_gone

# The same setup program signed: Authenticode data after the archive changes nothing.
clean_install
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" \
  -days 2 -subj "/CN=Parcelo test" >/dev/null 2>&1
osslsigncode sign -certs "$work/cert.pem" -key "$work/key.pem" -in "$work/Setup.exe" \
  -out "$work/Setup-signed.exe" >/dev/null 2>&1
check SignedSetupMade test -s "$work/Setup-signed.exe"
gui session_signed
check SignedSetupInstallsTheSameFiles same_files "$install_dir"
clean_install

echo "--- session log"
cat "$work/session.log" 2>/dev/null
finish
