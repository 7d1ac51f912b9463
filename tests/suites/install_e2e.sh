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
inspect="python3 $root/tests/suites/install_e2e/inspect.py"
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
install_target Проверка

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
mkdir -p "$work/files"
link_wine_fonts
cp "$build/demo/program/hello.exe" "$work/files/"
printf 'Прочти меня.\r\n' | iconv -f UTF-8 -t CP1251 >"$work/files/readme.txt"
head -c 6000000 /dev/urandom >"$work/files/data.bin"
{
  printf '%s\r\n1\r\n\r\n\r\n\r\n\r\nПрограмма для проверки установки.\r\n' "$name"
  for f in hello.exe readme.txt data.bin; do printf '%s\r\n' "$(winpath "$work/files/$f")"; done
} | iconv -f UTF-8 -t CP1251 >"$work/test.pcl"
"$wine_run" "$build/tools/parcelo-cli.exe" build "$(winpath "$work/test.pcl")" \
  --stub "$(winpath "$build/builder/plainstub.pcls")" \
  --uninstaller "$(winpath "$build/builder/unistall.dll")" \
  --out "$(winpath "$work/Setup.exe")" >"$work/build.log" 2>&1
check SetupProgramBuilt test -s "$work/Setup.exe"

clean_install
gui session

# The installed files, byte for byte; neither the profile nor the uninstaller stays there.
same_files() {
  for f in hello.exe readme.txt data.bin; do cmp -s "$work/files/$f" "$install_dir/$f" || return 1; done
  [ ! -e "$install_dir/parcelo.ini" ] && [ ! -e "$install_dir/unistall$name.exe" ]
}
check SetupCaption grep -qx "install caption: Setup: $name" "$work/session.log"
check InstalledFilesAreIdentical same_files
check UninstallerMovedToWindowsFolder cmp -s "$build/builder/unistall.dll" "$uninstaller"
group=$(start_group)
links() { ls "$group" 2>/dev/null | sort | tr '\n' '/'; }
check GroupHoldsTheShortcuts test "$(links)" = "hello.exe.lnk/Удаление $name.lnk/"
link_is() {  # link_is LINK TARGET WORKING
  [ "$($inspect link "$group/$1" 2>/dev/null | tr '\n' '|')" = "$2|$3|" ]
}
check ProgramShortcutTarget link_is hello.exe.lnk "C:\\Program Files\\$name\\hello.exe" \
  "C:\\Program Files\\$name\\"
check UninstallShortcutTarget link_is "Удаление $name.lnk" "C:\\windows\\unistall$name.exe" \
  'C:\windows\'

"$wine_run" reg export "$key" "$(winpath "$work/key.reg")" /y >/dev/null 2>&1
$inspect reg "$work/key.reg" >"$work/values.txt" 2>/dev/null
value_is() { grep -qxF "$1" "$work/values.txt"; }
crc() { python3 -c "import zlib,sys; print('%08x' % zlib.crc32(open(sys.argv[1],'rb').read()))" "$1"; }
record_line() { echo "InstalledFiles=multi:$1|$(stat -c %s "$work/files/$1")|$(crc "$work/files/$1")"; }
check ValueDisplayName value_is "DisplayName=sz:$name"
check ValueUninstallString value_is "UninstallString=sz:\"C:\\windows\\unistall$name.exe\""
check ValueInstallDate value_is "InstallDate=sz:$(date +%Y%m%d)"
check ValueInstallLocation value_is "InstallLocation=sz:C:\\Program Files\\$name\\"
check ValueDistrDate grep -qE '^DistrDate=sz:[0-9]{2}\.[0-9]{2}\.[0-9]{4}$' "$work/values.txt"
check ValuePublisher value_is "Publisher=sz:parcelo.example"
check ValueDisplayIcon value_is "DisplayIcon=sz:\"C:\\Program Files\\$name\\hello.exe\""
size_kib=$(( ($(cat "$work"/files/* | wc -c) + 1023) / 1024 ))
check ValueEstimatedSize value_is "EstimatedSize=dword:$size_kib"
check ValueNoModify value_is "NoModify=dword:1"
check ValueNoRepair value_is "NoRepair=dword:1"
record_complete() {
  for f in hello.exe readme.txt data.bin; do value_is "$(record_line "$f")" || return 1; done
  [ "$(grep -c '^InstalledFiles=' "$work/values.txt")" = 3 ]
}
check ValueInstalledFiles record_complete

# The uninstaller, started from the Windows folder; the user's own file must stay.
printf 'мои заметки' >"$install_dir/notes.txt"
gui session_uninstall
files_gone() { for f in hello.exe readme.txt data.bin; do [ ! -e "$install_dir/$f" ] || return 1; done; }
check UninstallRemovesTheFiles files_gone
check UninstallKeepsTheUsersFile test -f "$install_dir/notes.txt"
check UninstallRemovesTheGroup test ! -e "$group"
key_gone() { ! "$wine_run" reg query "$key" >/dev/null 2>&1; }
check UninstallRemovesTheKey key_gone

# The same setup program signed: Authenticode data after the archive changes nothing.
clean_install
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" \
  -days 2 -subj "/CN=Parcelo test" >/dev/null 2>&1
osslsigncode sign -certs "$work/cert.pem" -key "$work/key.pem" -in "$work/Setup.exe" \
  -out "$work/Setup-signed.exe" >/dev/null 2>&1
check SignedSetupMade test -s "$work/Setup-signed.exe"
gui session_signed
check SignedSetupInstallsTheSameFiles same_files
clean_install

echo "--- session log"
cat "$work/session.log" 2>/dev/null
finish
