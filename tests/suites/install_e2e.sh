#!/usr/bin/env bash
# End-to-end test of setup programs made with each installer stub, under Wine and Xvfb, as a
# user runs them: parcelo-cli.exe build makes one setup program per stub (the uninstaller, a
# program, a text and a larger data file); each is started on a Wine desktop and driven by real
# input (xdotool): plainstub's "Установить" and its success box with the keyboard, the wizard's
# "Далее >>", "Установить" and "Завершить" with the keyboard (the finish starts the installed
# program, whose box is answered too), the skin's link label "Установить" with a mouse click.
# After each install the installed files must equal their sources byte for byte, the Start-menu
# group must hold the program's and the uninstaller's shortcuts with the right targets, and the
# uninstall key every value; then unistall<name>.exe is started from the Windows folder and
# confirmed: the files, shortcuts and key are gone, a file the user added stays. Last, the
# plainstub setup program signed with osslsigncode installs the same files. Screenshots:
# build/win64/install-e2e/shot-*.png (every wizard page, the skinned window on the desktop).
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
inspect="python3 $root/tests/suites/install_e2e/inspect.py"
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
source "$root/tests/suites/lib/install_session.bash"
install_target Проверка

# click X Y: a left click at the screen position, as a user would.
click() {
  local desktop
  desktop=$(xdotool search --name 'Wine desktop' 2>/dev/null | head -1)
  [ -n "$desktop" ] && xdotool windowfocus --sync "$desktop" 2>/dev/null
  xdotool mousemove "$1" "$2" click 1
  echo "clicked $1,$2" >>"$work/session.log"
}
# installed TAG: after the install has written the uninstaller, the pause and the ending.
installed() {
  wait_for "$uninstaller" 60 && sleep 3
  shot "$1-after"
}
# install_plain SETUP TAG: "Установить" by the keyboard, then the success box (the shared
# install).
install_plain() { install "$@"; }
# install_wizard SETUP TAG: "Далее >>", "Установить", then "Завершить" with the run box ticked,
# which starts the one program file (hello.exe): its box is answered too.
install_wizard() {
  local pid
  pid=$(on_desktop "$(winpath "$1")")
  sleep 6
  shot "$2-page0"
  log_caption "$2"
  press Return                               # "Далее >>": the folder page
  sleep 1
  shot "$2-page1"
  press Return                               # "Установить": the install page
  sleep 0.4
  shot "$2-page2"
  installed "$2-page3"
  press Return                               # "Завершить": hello.exe starts, the wizard closes
  sleep 4
  shot "$2-program"
  press Return                               # hello.exe's box
  wait_gone "$pid" 30
}
# install_skin SETUP TAG: a click on the link label "Установить", then the success box. The
# window (648 x 525) is centred on the 1024 x 768 desktop.
install_skin() {
  local pid left=$(((1024 - 648) / 2)) top=$(((768 - 525) / 2))
  pid=$(on_desktop "$(winpath "$1")")
  sleep 6
  shot "$2-before"
  log_caption "$2"
  click $((left + 322 + 20)) $((top + 454 + 6))
  sleep 0.4
  shot "$2-during"
  installed "$2"
  press Return                               # the success box's OK; the window closes
  wait_gone "$pid" 30
}

session_install() {  # session_install STUB
  install_"$1" "$work/Setup-$1.exe" "$1"
  echo "$1 installed" >>"$work/session.log"
}
session_uninstall() {  # session_uninstall TAG
  local pid
  pid=$(on_desktop 'C:\windows\unistall'"$name"'.exe')
  sleep 5
  shot "$1-uninstall-confirm"
  press Return                               # "Yes": remove the program
  sleep 4
  shot "$1-uninstall-done"
  press Return                               # the final message's OK
  wait_gone "$pid" 30
  echo "$1 uninstalled" >>"$work/session.log"
}
session_signed() {
  install_plain "$work/Setup-signed.exe" signed
  echo signed installed >>"$work/session.log"
}
if [ "$mode" = session ]; then shift; "$@"; exit 0; fi

stubs="plain wizard skin"
for needed in "$build/builder/unistall.dll" "$build/tools/parcelo-cli.exe" \
  "$build/demo/program/hello.exe"; do
  [ -f "$needed" ] || { echo "missing $needed"; failed=1; finish; }
done
for stub in $stubs; do
  [ -f "$build/builder/$stub"stub.pcls ] || { echo "missing $stub"stub.pcls; failed=1; finish; }
done

rm -rf "$work"
mkdir -p "$work/files"
: >"$work/session.log"
link_wine_fonts
cp "$build/demo/program/hello.exe" "$work/files/"
printf 'Прочти меня.\r\n' | iconv -f UTF-8 -t CP1251 >"$work/files/readme.txt"
head -c 6000000 /dev/urandom >"$work/files/data.bin"
{
  printf '%s\r\n1\r\n\r\n\r\n\r\n\r\nПрограмма для проверки установки.\r\n' "$name"
  for f in hello.exe readme.txt data.bin; do printf '%s\r\n' "$(winpath "$work/files/$f")"; done
} | iconv -f UTF-8 -t CP1251 >"$work/test.pcl"
for stub in $stubs; do
  "$wine_run" "$build/tools/parcelo-cli.exe" build "$(winpath "$work/test.pcl")" \
    --stub "$(winpath "$build/builder/$stub"stub.pcls)" \
    --uninstaller "$(winpath "$build/builder/unistall.dll")" \
    --out "$(winpath "$work/Setup-$stub.exe")" >>"$work/build.log" 2>&1
  check "$stub.SetupProgramBuilt" test -s "$work/Setup-$stub.exe"
done

# The installed files, byte for byte; neither the profile nor the uninstaller stays there.
same_files() {
  for f in hello.exe readme.txt data.bin; do cmp -s "$work/files/$f" "$install_dir/$f" || return 1; done
  [ ! -e "$install_dir/parcelo.ini" ] && [ ! -e "$install_dir/unistall$name.exe" ]
}
links() { ls "$group" 2>/dev/null | sort | tr '\n' '/'; }
link_is() {  # link_is LINK TARGET WORKING
  [ "$($inspect link "$group/$1" 2>/dev/null | tr '\n' '|')" = "$2|$3|" ]
}
value_is() { grep -qxF "$1" "$work/values.txt"; }
crc() { python3 -c "import zlib,sys; print('%08x' % zlib.crc32(open(sys.argv[1],'rb').read()))" "$1"; }
record_line() { echo "InstalledFiles=multi:$1|$(stat -c %s "$work/files/$1")|$(crc "$work/files/$1")"; }
record_complete() {
  for f in hello.exe readme.txt data.bin; do value_is "$(record_line "$f")" || return 1; done
  [ "$(grep -c '^InstalledFiles=' "$work/values.txt")" = 3 ]
}
files_gone() { for f in hello.exe readme.txt data.bin; do [ ! -e "$install_dir/$f" ] || return 1; done; }
key_gone() { ! "$wine_run" reg query "$key" >/dev/null 2>&1; }
size_kib=$(( ($(cat "$work"/files/* | wc -c) + 1023) / 1024 ))

# check_install STUB: what one install must leave behind.
check_install() {
  local s=$1
  check "$s.SetupCaption" grep -qx "$s caption: Setup: $name" "$work/session.log"
  check "$s.InstalledFilesAreIdentical" same_files
  check "$s.UninstallerMovedToWindowsFolder" cmp -s "$build/builder/unistall.dll" "$uninstaller"
  group=$(start_group)
  check "$s.GroupHoldsTheShortcuts" test "$(links)" = "hello.exe.lnk/Удаление $name.lnk/"
  check "$s.ProgramShortcutTarget" link_is hello.exe.lnk "C:\\Program Files\\$name\\hello.exe" \
    "C:\\Program Files\\$name\\"
  check "$s.UninstallShortcutTarget" link_is "Удаление $name.lnk" \
    "C:\\windows\\unistall$name.exe" 'C:\windows\'
  rm -f "$work/key.reg" "$work/values.txt"
  "$wine_run" reg export "$key" "$(winpath "$work/key.reg")" /y >/dev/null 2>&1
  $inspect reg "$work/key.reg" >"$work/values.txt" 2>/dev/null
  check "$s.ValueDisplayName" value_is "DisplayName=sz:$name"
  check "$s.ValueUninstallString" value_is "UninstallString=sz:\"C:\\windows\\unistall$name.exe\""
  check "$s.ValueInstallDate" value_is "InstallDate=sz:$(date +%Y%m%d)"
  check "$s.ValueInstallLocation" value_is "InstallLocation=sz:C:\\Program Files\\$name\\"
  check "$s.ValueDistrDate" grep -qE '^DistrDate=sz:[0-9]{2}\.[0-9]{2}\.[0-9]{4}$' "$work/values.txt"
  check "$s.ValuePublisher" value_is "Publisher=sz:parcelo.example"
  check "$s.ValueDisplayIcon" value_is "DisplayIcon=sz:\"C:\\Program Files\\$name\\hello.exe\""
  check "$s.ValueEstimatedSize" value_is "EstimatedSize=dword:$size_kib"
  check "$s.ValueNoModify" value_is "NoModify=dword:1"
  check "$s.ValueNoRepair" value_is "NoRepair=dword:1"
  check "$s.ValueInstalledFiles" record_complete
}

# The uninstaller, started from the Windows folder; the user's own file must stay.
check_uninstall() {  # check_uninstall STUB
  local s=$1
  printf 'мои заметки' >"$install_dir/notes.txt"
  gui session_uninstall "$s"
  check "$s.UninstallRemovesTheFiles" files_gone
  check "$s.UninstallKeepsTheUsersFile" test -f "$install_dir/notes.txt"
  check "$s.UninstallRemovesTheGroup" test ! -e "$group"
  check "$s.UninstallRemovesTheKey" key_gone
}

for stub in $stubs; do
  clean_install
  gui session_install "$stub"
  check_install "$stub"
  check_uninstall "$stub"
done

# The plainstub setup program signed: Authenticode data after the archive changes nothing.
clean_install
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" \
  -days 2 -subj "/CN=Parcelo test" >/dev/null 2>&1
osslsigncode sign -certs "$work/cert.pem" -key "$work/key.pem" -in "$work/Setup-plain.exe" \
  -out "$work/Setup-signed.exe" >/dev/null 2>&1
check SignedSetupMade test -s "$work/Setup-signed.exe"
gui session_signed
check SignedSetupInstallsTheSameFiles same_files
clean_install

echo "--- session log"
cat "$work/session.log" 2>/dev/null
finish
