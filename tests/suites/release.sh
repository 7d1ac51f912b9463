#!/usr/bin/env bash
# The release in build/dist (scripts/dist.sh), checked natively, as a user would find it:
#   the Debian package, unpacked into an empty folder (dpkg -x, no root), gives parcelo-cli,
#   the 32-bit stubs, the uninstaller and the manual page; that parcelo-cli, run from another
#   folder, finds a stub by its bare name and the uninstaller in ../share/parcelo and builds a
#   setup program; its package fields and version agree with the programs;
#   the Windows archive holds the programs and the read-me in one folder;
#   SetupParcelo is the wizard stub followed by the builder, its stubs and its uninstaller;
#   one version everywhere: --version, the file names, the version blocks of the programs.
# (install_e2e.sh installs SetupParcelo under Wine.)
#
#   bash tests/suites/release.sh ROOT
#     PARCELO_DIST overrides ROOT/build/dist, PARCELO_BUILD overrides ROOT/build/win32.
set -uo pipefail
root=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
dist=${PARCELO_DIST:-$root/build/dist}
win=${PARCELO_BUILD:-$root/build/win32}
suite=release
source "$root/tests/suites/lib/suite.bash"

deb=$(ls "$dist"/parcelo_*_amd64.deb 2>/dev/null | head -1)
[ -n "$deb" ] || { echo "no package in $dist: run scripts/dist.sh first"; failed=1; finish; }
version=$(basename "$deb" | cut -d_ -f2)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
usr=$work/root/usr
cli=$usr/bin/parcelo-cli
shared=$usr/share/parcelo
stubs=(plainstub wizardstub skinstub)
windows_programs=(Parcelo.exe plainstub.pcls wizardstub.pcls skinstub.pcls unistall.dll)

check PackageUnpacks dpkg-deb -x "$deb" "$work/root"
package_fields() {
  [ "$(dpkg-deb -f "$deb" Package)" = parcelo ] &&
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] &&
    [ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] &&
    dpkg-deb -f "$deb" Depends | grep -q libc6
}
check PackageFields package_fields
check VersionOfTheProgram test "$("$cli" --version)" = "parcelo-cli $version"
same_as_built() {
  local f
  for f in "${windows_programs[@]:1}"; do cmp -s "$win/builder/$f" "$shared/$f" || return 1; done
}
check StubsAndUninstallerAreTheBuilt same_as_built
# The manual page is the --help text: its version, and every option the help names.
manual_is_the_help() {
  local page option
  page=$(zcat "$usr/share/man/man1/parcelo-cli.1.gz" | sed 's/\\-/-/g') || return 1
  grep -q "^\.TH PARCELO-CLI \"1\" .*\"parcelo-cli $version\"" <<<"$page" || return 1
  for option in $("$cli" --help | grep -o -- '--[a-z-]*' | sort -u); do
    grep -qF -- "$option" <<<"$page" || { echo "no $option"; return 1; }
  done
}
check ManualPageFromTheHelp manual_is_the_help

# A project elsewhere: the profile beside its files, built from yet another folder with the
# stub named bare and no --uninstaller.
mkdir -p "$work/project/files" "$work/elsewhere"
head -c 20000 /dev/urandom >"$work/project/files/app.exe"
printf 'read me\r\n' >"$work/project/files/readme.txt"
printf 'App\r\n1\r\n\r\n\r\n\r\n\r\nAn app\r\nfiles/app.exe\r\nfiles/readme.txt\r\n' \
  >"$work/project/app.pcl"
build() { (cd "$work/elsewhere" && "$cli" build "$@"); }
check PackagedCliBuildsASetup build ../project/app.pcl --stub wizardstub --out ../Setup.exe
stub_in_front() {  # stub_in_front STUB SETUP
  cmp -s -n "$(stat -c %s "$1")" "$1" "$2"
}
check TheBareStubNameIsTheSharedOne stub_in_front "$shared/wizardstub.pcls" "$work/Setup.exe"
check TheSharedUninstallerIsPacked cmp -s "$shared/unistall.dll" \
  <(unzip -p "$work/Setup.exe" unistallApp.exe)
check TheSetupTests unzip -tqq "$work/Setup.exe"
fails_naming() {  # fails_naming TEXT ARGS...: the build ends with 1 and names TEXT
  local text=$1; shift
  build "$@" --out ../bad.exe >/dev/null 2>"$work/err.txt"
  [ $? = 1 ] && grep -qF -- "$text" "$work/err.txt" && [ ! -e "$work/bad.exe" ]
}
check AMissingStubIsNamed fails_naming "$usr/bin/nosuchstub.pcls" ../project/app.pcl --stub nosuchstub
# Beside the program comes first, as the Windows programs are unpacked into one folder.
cp "$shared/plainstub.pcls" "$usr/bin/wizardstub.pcls"
build ../project/app.pcl --stub wizardstub --out ../Setup-beside.exe >/dev/null 2>&1
check AStubBesideTheProgramComesFirst stub_in_front "$shared/plainstub.pcls" "$work/Setup-beside.exe"

# The Windows archive: one folder, the programs and the read-me.
zip=$dist/parcelo-$version-win32.zip
check WindowsArchiveHoldsTheRelease diff <(unzip -Z1 "$zip" | sort) \
  <(printf "parcelo-$version-win32/%s\n" "${windows_programs[@]}" parcelo-cli.exe readme.txt | sort)
check WindowsArchiveTests unzip -tqq "$zip"
check WindowsArchiveBuilder cmp -s "$win/builder/Parcelo.exe" \
  <(unzip -p "$zip" "parcelo-$version-win32/Parcelo.exe")

# SetupParcelo: the wizard in front, the builder's folder inside.
setup=$dist/SetupParcelo-$version.exe
check SetupParceloHasTheWizard stub_in_front "$win/builder/wizardstub.pcls" "$setup"
check SetupParceloHoldsTheBuilder diff <(unzip -Z1 "$setup" | sort) \
  <(printf '%s\n' parcelo.ini unistallParcelo.exe "${windows_programs[@]}" readme.txt | sort)
check SetupParceloTests unzip -tqq "$setup"

# The version blocks: the numbers (after the fixed block's signature) and the text, as UTF-16.
has_version() { python3 -c '
import struct, sys
data, version = open(sys.argv[1], "rb").read(), sys.argv[2]
a, b, c, d = (int(n) for n in version.split("."))
# The fixed part is known by its signature, which a stub that reads version blocks also holds in
# its code: any place of the signature followed by the version will do.
signature, found, at = struct.pack("<I", 0xFEEF04BD), False, -1
while not found:
    at = data.find(signature, at + 1)
    if at < 0 or at + 16 > len(data):
        break
    found = struct.unpack_from("<II", data, at + 8) == (a << 16 | b, c << 16 | d)
sys.exit(not found or version.encode("utf-16-le") not in data)' "$1" "$version"; }
for program in "${windows_programs[@]}"; do
  check "VersionBlock.$program" has_version "$win/builder/$program"
done
finish
