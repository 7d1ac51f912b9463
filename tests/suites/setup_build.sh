#!/usr/bin/env bash
# Create Setup end to end: the real Parcelo.exe under Wine and Xvfb, driven from outside
# (tests/e2e/builder_driver.cpp, mode "setup"), opens a profile and makes two setup programs;
# parcelo-cli.exe build makes one from the same profile, stub and files. All three must be
# byte-identical, and Info-ZIP unzip must list and test them. A builder whose folder cannot be
# written (made immutable where the system allows it) saves its profile beside the setup
# program instead. Native parcelo-cli build on Linux
# with POSIX paths in the profile, and its errors, are checked too. Screenshots of the builder
# while Create Setup runs and of its success message go to BUILD/shots/.
#
#   bash tests/suites/setup_build.sh ROOT
#     PARCELO_BUILD overrides ROOT/build/win64, PARCELO_NATIVE overrides ROOT/build/native.
#
# Prints one GoogleTest-style verdict per check and the totals.
set -uo pipefail
mode=run
if [ "${1:-}" = --session ]; then mode=session; shift; fi
root=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
build=${PARCELO_BUILD:-$root/build/win64}
native=${PARCELO_NATIVE:-$root/build/native}
work=$build/setup-e2e
shots=$build/shots
suite=setup_build
source "$root/tests/suites/lib/wine_e2e.bash"

# Inside the virtual X server: the driver and the builder it starts, on their own Wine desktop,
# in the work folder WORK and the driver's mode MODE.
session() {
  desktop_session "$1" "$shots/create-setup" parcelo_setup \
    "$(winpath "$build/tests/builder_e2e_driver.exe")" "$(winpath "$1/app/Parcelo.exe")" \
    "$(winpath "$1")\\" "$2"
}
if [ "$mode" = session ]; then session "$2" "$3"; exit 0; fi

for needed in "$build/builder/Parcelo.exe" "$build/tools/parcelo-cli.exe" \
              "$build/tests/builder_e2e_driver.exe" "$native/tools/parcelo-cli"; do
  [ -f "$needed" ] || { echo "missing $needed"; failed=1; finish; }
done

# fake_program FILE: what the builder takes for a Windows program (an MS-DOS header leading to
# a PE header marked executable), followed by 70,000 random bytes.
fake_program() {
  python3 - "$1" <<'PY'
import os, struct, sys
dos = bytearray(64)
dos[0:2] = b"MZ"
struct.pack_into("<I", dos, 60, 64)
pe = b"PE\0\0" + struct.pack("<HHIIIHH", 0x14C, 0, 0, 0, 0, 0, 0x0102)
open(sys.argv[1], "wb").write(bytes(dos) + pe + os.urandom(70000))
PY
}

# The builder's folder: the program, parcelo-cli beside it, one stub and the uninstaller (any
# program serves as either). The files: a small text, a Cyrillic name, an empty file, and a
# large incompressible file that keeps Create Setup busy long enough to be photographed.
chattr -i "$work/locked/app" 2>/dev/null
rm -rf "$work"
mkdir -p "$work/app" "$work/files" "$work/out" "$shots"
rm -f "$shots"/create-setup-*.png
cp "$build/builder/Parcelo.exe" "$build/tools/parcelo-cli.exe" "$work/app/"
fake_program "$work/app/plainstub.pcls"
fake_program "$work/app/unistall.dll"
# A second builder folder like it, for the read-only run.
locked=$work/locked
mkdir -p "$locked/out"
cp -a "$work/app" "$locked/"
printf 'read me\r\n' >"$work/files/readme.txt"
head -c 5000 /dev/urandom >"$work/files/Программа.exe"
: >"$work/files/empty.dat"
head -c 48000000 /dev/urandom >"$work/files/big.bin"
files=(readme.txt Программа.exe empty.dat big.bin)
# Fixed times: the setup program must not depend on when the files were made.
touch -d '2024-03-01 10:20:30' "$work/files/"* "$work/app/unistall.dll" "$locked/app/unistall.dll"

# The profile as the builder writes it (code page 1251, CR LF), listing the files by
# their Windows paths.
{
  printf 'Моя программа\r\n1\r\n\r\n\r\n\r\n\r\nОписание программы\r\n'
  for f in "${files[@]}"; do printf '%s\r\n' "$(winpath "$work/files/$f")"; done
} | iconv -f UTF-8 -t CP1251 >"$work/demo.pcl"
cp "$work/demo.pcl" "$locked/"

link_wine_fonts
temporary_folders() {  # the builder's private temporary folders in the Wine prefix, sorted
  find "$root/build/win64/wineprefix/drive_c/users" -maxdepth 5 -type d -name 'parcelo-*' \
    2>/dev/null | sort
}
temporary_folders >"$work/temporary-before.txt"
timeout 600 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --session "$root" "$work" setup
echo "--- driver log"
cat "$work/driver.log" 2>/dev/null

# The same builder in a folder nobody may write, as under Program Files for a standard user:
# made immutable, which needs a system and user that allow it.
if chattr +i "$locked/app" 2>/dev/null; then
  timeout 300 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --session "$root" "$locked" setup-once
  chattr -i "$locked/app"
  echo "--- driver log, read-only builder folder"
  cat "$locked/driver.log" 2>/dev/null
  locked_ran=1
else
  locked_ran=0
fi

# parcelo-cli.exe: the stub by its bare name and the uninstaller found beside the program.
cli() { (cd "$work" && "$root/scripts/wine-run.sh" "$work/app/parcelo-cli.exe" "$@"); }
cli build "$(winpath "$work/demo.pcl")" --stub plainstub --out "$(winpath "$work/out/cli.exe")" \
  >"$work/cli.log" 2>&1
cli_status=$?
cli build "$(winpath "$work/demo.pcl")" --stub "$(winpath "$work/app/plainstub.pcls")" \
  --uninstaller "$(winpath "$work/app/unistall.dll")" --out "$(winpath "$work/out/cli2.exe")" \
  >>"$work/cli.log" 2>&1
cli2_status=$?
cat "$work/cli.log"

# names_are SETUP NAME...: the stored names in order, read by Python's zipfile and decoded
# from the OEM code page 866 (Info-ZIP here translates OEM names to its own guess).
names_are() {
  local setup=$1; shift
  diff <(python3 -c '
import sys, zipfile
for info in zipfile.ZipFile(sys.argv[1]).infolist():
    print(info.filename.encode("cp437").decode("cp866"))' "$setup") <(printf '%s\n' "$@")
}
# unzip_lists SETUP COUNT: Info-ZIP lists the setup program with COUNT entries.
unzip_lists() { unzip -l "$1" | tail -1 | grep -qE "^ +[0-9]+ +$2 files?$"; }
# Folders left by this run (an earlier, interrupted run may have left others).
new_temporary_folders() { temporary_folders | comm -13 "$work/temporary-before.txt" -; }
stub_in_front() {
  cmp -s -n "$(stat -c %s "$work/app/plainstub.pcls")" "$work/app/plainstub.pcls" "$1"
}

expected=(parcelo.ini "unistallМоя программа.exe" "${files[@]}")
log=$work/driver.log
check DriverFinished grep -qx DONE "$log"
check SaveDialogProposesSetupName grep -qx 'proposed setup: SetupМояпрограмма' "$log"
check CaptionAndProgressWhileRunning \
  grep -qx 'running: caption Создание дистрибутива: Setup1., progress visible, max 500, button disabled' "$log"
check SuccessMessage grep -qx 'message: Создание дистрибутива выполнено успешно!' "$log"
check IdleLookAfterwards grep -qx 'after: caption Parcelo, progress hidden' "$log"
check SecondRunSucceeds test "$(grep -c 'message: Создание дистрибутива выполнено успешно!' "$log")" = 2
check ProfileSavedBesideTheBuilder cmp -s "$work/demo.pcl" "$work/app/Setup1.pcl"
check NoTemporaryFilesLeft test -z "$(new_temporary_folders; ls "$work/app/parcelo.ini" "$work/out/setup.zip" 2>/dev/null)"
check StubInFront stub_in_front "$work/out/Setup1.exe"
check StoredNamesInOrder names_are "$work/out/Setup1.exe" "${expected[@]}"
check UnzipListsTheSetup unzip_lists "$work/out/Setup1.exe" 6
check UnzipTestsTheEntries unzip -tqq "$work/out/Setup1.exe"
check ExtractedFileMatches cmp -s <(unzip -p "$work/out/Setup1.exe" big.bin) "$work/files/big.bin"
check BuilderTwiceIdentical cmp -s "$work/out/Setup1.exe" "$work/out/Setup2.exe"
check CliSucceeds test "$cli_status" = 0 -a "$cli2_status" = 0
check CliMatchesBuilder cmp -s "$work/out/cli.exe" "$work/out/Setup1.exe"
check CliWithPathsMatchesBuilder cmp -s "$work/out/cli2.exe" "$work/out/Setup1.exe"
if ((locked_ran)); then
  check ReadOnlyBuilderFolderSucceeds grep -qx 'message: Создание дистрибутива выполнено успешно!' "$locked/driver.log"
  check ReadOnlyBuilderFolderProfileBesideTheSetup cmp -s "$work/demo.pcl" "$locked/out/Setup1.pcl"
  check ReadOnlyBuilderFolderSetupLikeTheOthers cmp -s "$locked/out/Setup1.exe" "$work/out/Setup1.exe"
  check ReadOnlyBuilderFolderUntouched test ! -e "$locked/app/Setup1.pcl"
else
  skip_case ReadOnlyBuilderFolder "no folder can be made read-only for this user here (chattr +i)"
fi
check ScreenshotRunning test -s "$shots/create-setup-running.png"
check ScreenshotDone test -s "$shots/create-setup-done.png"

# ---- native parcelo-cli build: POSIX paths in the profile ----
ncli=$native/tools/parcelo-cli
nwork=$work/native
mkdir -p "$nwork"
{
  printf 'Demo\r\n0\r\n\r\n\r\n\r\n\r\nText\r\n'
  printf '%s\r\n' "$work/files/readme.txt" "$work/files/Программа.exe" "$work/files/empty.dat"
} >"$nwork/demo.pcl"
"$ncli" build "$nwork/demo.pcl" --stub "$work/app/plainstub.pcls" --out "$nwork/one.exe"
native_status=$?
"$ncli" build "$nwork/demo.pcl" --stub "$work/app/plainstub.pcls" --out "$nwork/two.exe"
check NativeBuildSucceeds test "$native_status" = 0
check NativeNames names_are "$nwork/one.exe" parcelo.ini readme.txt Программа.exe empty.dat
check NativeUnzipLists unzip_lists "$nwork/one.exe" 4
check NativeUnzipTests unzip -tqq "$nwork/one.exe"
# The packed copy is in the Windows ANSI code page the stubs read, Cyrillic file lines too.
check NativeProfileCopy cmp -s <(unzip -p "$nwork/one.exe" parcelo.ini) \
  <(iconv -f UTF-8 -t CP1251 "$nwork/demo.pcl")
check NativeTwiceIdentical cmp -s "$nwork/one.exe" "$nwork/two.exe"

# Errors: a missing listed file and an unreadable stub fail before anything is written;
# a wrong command line is a usage error.
fails_cleanly() {  # fails_cleanly STATUS PATTERN COMMAND...: exit status, message, no output
  local status=$1 pattern=$2; shift 2
  rm -f "$nwork/bad.exe"
  "$@" 2>"$nwork/err.txt" >/dev/null
  local rc=$?
  [ "$rc" = "$status" ] && grep -q -- "$pattern" "$nwork/err.txt" && [ ! -e "$nwork/bad.exe" ]
}
printf 'Demo\r\n0\r\n\r\n\r\n\r\n\r\nText\r\n%s\r\n' "$work/files/gone.txt" >"$nwork/gone.pcl"
check NativeMissingFile fails_cleanly 1 "gone.txt" \
  "$ncli" build "$nwork/gone.pcl" --stub "$work/app/plainstub.pcls" --out "$nwork/bad.exe"
check NativeMissingStub fails_cleanly 1 "nostub.pcls" \
  "$ncli" build "$nwork/demo.pcl" --stub "$nwork/nostub.pcls" --out "$nwork/bad.exe"
sed '2s/^0/1/' "$nwork/demo.pcl" >"$nwork/uninstaller.pcl"
check NativeMissingUninstaller fails_cleanly 1 "unistall.dll" \
  "$ncli" build "$nwork/uninstaller.pcl" --stub "$work/app/plainstub.pcls" --out "$nwork/bad.exe" \
  --uninstaller "$nwork/unistall.dll"
check NativeUsage fails_cleanly 2 "parcelo-cli build PROFILE" \
  "$ncli" build "$nwork/demo.pcl" --out "$nwork/bad.exe"
check NativeNamesAlwaysOem fails_cleanly 2 "parcelo-cli build PROFILE" \
  "$ncli" build "$nwork/demo.pcl" --stub "$work/app/plainstub.pcls" --out "$nwork/bad.exe" \
  --no-oem-names
finish
