#!/usr/bin/env bash
# Setup programs built on Linux are the setup programs Windows builds: one distribution with a
# Cyrillic program name, Cyrillic file names and a description, built by the native
# parcelo-cli from a UTF-8 profile that lists its files relative to itself (run from another
# folder), and by parcelo-cli.exe under Wine from the 1251 profile the Windows builder writes
# (full Windows paths). Both must store the same names and pack the same "parcelo.ini" bytes
# apart from the file lines. Also: the profile read in either code page, the listed file taken
# as that file even below a folder named with a wildcard, and the clear refusals.
#
#   bash tests/suites/linux_build.sh ROOT
#     PARCELO_BUILD overrides ROOT/build/win64, PARCELO_NATIVE overrides ROOT/build/native.
#
# Last, a setup program built on Linux with the real plainstub is installed under Wine and Xvfb
# as a user runs it (tests/suites/lib/install_session.bash): its window caption, the
# Start-menu group and the uninstall key carry the program's name, the uninstaller is
# registered. Screenshots: build/win64/linux-build/shot-*.png.
#
# Prints one GoogleTest-style verdict per check and the totals.
set -uo pipefail
mode=run
if [ "${1:-}" = --session ]; then mode=session; shift; fi
root=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
build=${PARCELO_BUILD:-$root/build/win64}
native=${PARCELO_NATIVE:-$root/build/native}
work=$build/linux-build
suite=linux_build
source "$root/tests/suites/lib/wine_e2e.bash"
source "$root/tests/suites/lib/install_session.bash"
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
install_target "Моя программа"

session_install() {
  : >"$work/session.log"
  install "$work/out/Setup-plain.exe" install
}
if [ "$mode" = session ]; then "$2"; exit 0; fi

ncli=$native/tools/parcelo-cli
wcli=$build/tools/parcelo-cli.exe
for needed in "$ncli" "$wcli" "$build/builder/plainstub.pcls" "$build/builder/unistall.dll"; do
  [ -f "$needed" ] || { echo "missing $needed"; failed=1; finish; }
done

# A repository checkout: the profile next to the files it lists. The stub and the uninstaller
# are any bytes here (the stubs' own end-to-end test runs a real one).
rm -rf "$work"
repo=$work/repo
mkdir -p "$repo/dist/rel*ease/sub" "$work/tools" "$work/elsewhere" "$work/out"
head -c 5000 /dev/urandom >"$repo/dist/Программа.exe"
printf 'Справка\r\n' >"$repo/dist/Справка.txt"
printf 'read me\r\n' >"$repo/dist/readme.txt"
printf 'the listed one' >"$repo/dist/rel*ease/app.exe"
printf 'a same-named one below' >"$repo/dist/rel*ease/sub/app.exe"
head -c 3000 /dev/urandom >"$work/tools/plainstub.pcls"
printf 'the uninstaller\r\n' >"$work/tools/unistall.dll"
touch -d '2024-03-01 10:20:30' "$repo/dist/"* "$repo/dist/rel*ease/"* "$work/tools/unistall.dll"
files=(Программа.exe Справка.txt readme.txt)

head_utf8='Моя программа\r\n1\r\n\r\n\r\n\r\n\r\nОписание программы\r\n'
# The repository's profile: UTF-8, files relative to the profile, "/" between folders.
{ printf "$head_utf8"; for f in "${files[@]}"; do printf 'dist/%s\r\n' "$f"; done; } >"$repo/app.pcl"
# The same in 1251 (a profile that went through a Windows editor).
iconv -f UTF-8 -t CP1251 "$repo/app.pcl" >"$repo/app-1251.pcl"
# As the Windows builder saves it: 1251, full Windows paths.
{
  printf "$head_utf8"
  for f in "${files[@]}"; do printf '%s\r\n' "$(winpath "$repo/dist/$f")"; done
} | iconv -f UTF-8 -t CP1251 >"$work/windows.pcl"

# native ARGS...: the native parcelo-cli, run from a folder that is not the profile's.
native() { (cd "$work/elsewhere" && "$ncli" "$@"); }
# windows ARGS...: parcelo-cli.exe under Wine, run from the same folder.
windows() { (cd "$work/elsewhere" && "$root/scripts/wine-run.sh" "$wcli" "$@"); }
stub=(--stub "$work/tools/plainstub.pcls" --uninstaller "$work/tools/unistall.dll")
wstub=(--stub "$(winpath "$work/tools/plainstub.pcls")" --uninstaller "$(winpath "$work/tools/unistall.dll")")

native build ../repo/app.pcl "${stub[@]}" --out ../out/linux.exe >"$work/native.log" 2>&1
native_status=$?
native build ../repo/app-1251.pcl "${stub[@]}" --out ../out/linux-1251.exe >>"$work/native.log" 2>&1
native_1251_status=$?
windows build "$(winpath "$work/windows.pcl")" "${wstub[@]}" --out "$(winpath "$work/out/windows.exe")" \
  >"$work/windows.log" 2>&1
windows_status=$?
windows build "$(winpath "$repo/app.pcl")" "${wstub[@]}" --out "$(winpath "$work/out/windows-repo.exe")" \
  >>"$work/windows.log" 2>&1
windows_repo_status=$?
cat "$work/native.log" "$work/windows.log"

# stored_names SETUP: the stored names' bytes, one a line (zipfile decodes them as 437).
stored_names() {
  python3 -c '
import sys, zipfile
for info in zipfile.ZipFile(sys.argv[1]).infolist():
    sys.stdout.buffer.write(info.filename.encode("cp437") + b"\n")' "$1"
}
# profile_head SETUP: lines 0 to 6 of the packed "parcelo.ini", bytes as they are.
profile_head() { unzip -p "$1" parcelo.ini | head -n 7; }
# same_entries A B: every entry but "parcelo.ini" holds the same bytes in both.
same_entries() {
  python3 -c '
import sys, zipfile
a, b = (zipfile.ZipFile(p) for p in sys.argv[1:3])
sys.exit(any(a.read(n) != b.read(n) for n in a.namelist() if n != "parcelo.ini"))' "$1" "$2"
}
expected_names() {
  { printf 'parcelo.ini\n%s\n' "unistallМоя программа.exe"; printf '%s\n' "${files[@]}"; } |
    iconv -f UTF-8 -t CP866
}
expected_head() { printf "$head_utf8" | iconv -f UTF-8 -t CP1251; }
in_profile_folder() { unzip -p "$work/out/linux.exe" parcelo.ini | tail -n +8 | tr -d '\r' |
  diff - <(for f in "${files[@]}"; do echo "$repo/dist/$f"; done | iconv -f UTF-8 -t CP1251); }

check BuildsSucceed test "$native_status$native_1251_status$windows_status$windows_repo_status" = 0000
check LinuxStoresTheWindowsNames cmp -s <(stored_names "$work/out/linux.exe") <(expected_names)
check WindowsStoresTheSameNames cmp -s <(stored_names "$work/out/windows.exe") <(expected_names)
check LinuxPacksTheProfileIn1251 cmp -s <(profile_head "$work/out/linux.exe") <(expected_head)
check WindowsPacksTheSameProfile cmp -s <(profile_head "$work/out/windows.exe") <(expected_head)
check SameFilesInBoth same_entries "$work/out/linux.exe" "$work/out/windows.exe"
check RelativeLinesCountFromTheProfilesFolder in_profile_folder
check ProfilesOfEitherCodePageGiveOneSetup cmp -s "$work/out/linux.exe" "$work/out/linux-1251.exe"
check WindowsReadsTheRepositoryProfile cmp -s <(stored_names "$work/out/windows-repo.exe") <(expected_names)
check WindowsRepositoryProfileHead cmp -s <(profile_head "$work/out/windows-repo.exe") <(expected_head)
check UnzipTestsTheLinuxSetup unzip -tqq "$work/out/linux.exe"

# fails_cleanly STATUS PATTERN ARGS...: the native build ends with STATUS, says PATTERN and
# writes no setup program.
fails_cleanly() {
  local status=$1 pattern=$2; shift 2
  rm -f "$work/out/bad.exe"
  native "$@" "${stub[@]}" --out ../out/bad.exe >/dev/null 2>"$work/err.txt"
  local rc=$?
  [ "$rc" = "$status" ] && grep -qF -- "$pattern" "$work/err.txt" && [ ! -e "$work/out/bad.exe" ] ||
    { echo "status $rc:"; cat "$work/err.txt"; return 1; }
}
profile() {  # profile FILE NAME LINE...: a UTF-8 profile in the repository
  local file=$repo/$1 name=$2; shift 2
  { printf '%s\r\n1\r\n\r\n\r\n\r\n\r\nОписание\r\n' "$name"; printf '%s\r\n' "$@"; } >"$file"
}
profile wildcard.pcl "Моя программа" 'dist/rel*ease/app.exe'
native build ../repo/wildcard.pcl "${stub[@]}" --out ../out/wildcard.exe >/dev/null 2>&1
check AListedFileIsThatFile test "$(unzip -p "$work/out/wildcard.exe" app.exe)" = 'the listed one'

check Utf8NamedForA1251Profile fails_cleanly 1 'is not UTF-8 text' \
  build ../repo/app-1251.pcl --profile-encoding utf-8
native build ../repo/app-1251.pcl --profile-encoding ansi "${stub[@]}" --out ../out/ansi.exe \
  >/dev/null 2>&1
check AnsiNamedForA1251Profile cmp -s "$work/out/ansi.exe" "$work/out/linux-1251.exe"
check WindowsPathsAreNamed fails_cleanly 1 "\"$(winpath "$repo/dist/${files[0]}")\" is a Windows path" \
  build ../windows.pcl
profile bad-name.pcl "Моя ✓" dist/readme.txt
check NameOutside1251 fails_cleanly 1 'знак "✓", которого нет в кодовой странице Windows 1251' \
  build ../repo/bad-name.pcl
printf x >"$repo/dist/a:b.txt"
profile colon.pcl "Моя программа" dist/readme.txt 'dist/a:b.txt'
check ANameWindowsRefusesIsNamed fails_cleanly 1 "\"$repo/dist/a:b.txt\" недопустимо в Windows" \
  build ../repo/colon.pcl
check UnknownEncodingIsAUsageError fails_cleanly 2 'profile-encoding utf-8|ansi' \
  build ../repo/app.pcl --profile-encoding koi8-r

# ---- the Linux-built setup program with the real plainstub, installed under Wine ----
native build ../repo/app.pcl --stub "$build/builder/plainstub.pcls" \
  --uninstaller "$build/builder/unistall.dll" --out ../out/Setup-plain.exe >/dev/null 2>&1
check PlainSetupBuilt test -s "$work/out/Setup-plain.exe"
link_wine_fonts
clean_install
gui session_install
installed_files() {
  for f in "${files[@]}"; do cmp -s "$repo/dist/$f" "$install_dir/$f" || return 1; done
}
group=$(start_group)
"$wine_run" reg export "$key" "$(winpath "$work/key.reg")" /y >/dev/null 2>&1
python3 "$root/tests/suites/install_e2e/inspect.py" reg "$work/key.reg" >"$work/values.txt" 2>/dev/null
value_is() { grep -qxF "$1" "$work/values.txt"; }
check InstalledCaption grep -qx "install caption: Setup: $name" "$work/session.log"
check InstalledFiles installed_files
check InstalledGroup test -f "$group/Удаление $name.lnk" -a -f "$group/Программа.exe.lnk"
check UninstallerInTheWindowsFolder cmp -s "$build/builder/unistall.dll" "$uninstaller"
check KeyDisplayName value_is "DisplayName=sz:$name"
check KeyUninstallString value_is "UninstallString=sz:\"C:\\windows\\unistall$name.exe\""
clean_install
echo "--- session log"
cat "$work/session.log" 2>/dev/null
finish
