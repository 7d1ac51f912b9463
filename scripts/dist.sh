#!/usr/bin/env bash
# Makes the release into build/dist from the 32-bit release build and the native parcelo-cli
# (scripts/configure.sh --main win32 native first), one version for all, and lists it:
#   parcelo-VERSION-win32.zip      the Windows programs and a read-me, one folder (CPack)
#   SetupParcelo-VERSION.exe       Parcelo's own setup program (wizardstub), made by parcelo-cli
#                                  build from dist/parcelo.pcl
#   parcelo_VERSION_amd64.deb      parcelo-cli, the stubs and the uninstaller, a manual page (CPack)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
win=$root/build/win32
native=$root/build/native
out=$root/build/dist
cli=$native/tools/parcelo-cli
jobs=$(nproc)
[ -f "$win/CMakeCache.txt" ] && [ -x "$cli" ] ||
  { echo "dist.sh: run scripts/configure.sh --main win32 native first" >&2; exit 1; }

# The Linux package takes the 32-bit stubs and the uninstaller and carries a manual page. Both
# folders are configured again so that CPack reads the packaging rules as they are now.
cmake -S "$root" -B "$win" >/dev/null
cmake -S "$root" -B "$native" -DPARCELO_WIN32_PROGRAMS="$win/builder" >/dev/null
cmake --build "$native" -j"$jobs" --target parcelo-cli parcelo_manual >/dev/null
version=$("$cli" --version | cut -d' ' -f2)

rm -rf "$out"
mkdir -p "$out"
# pack FOLDER GENERATOR: CPack in a build folder, its output shown only when it fails.
pack() {
  local log
  log=$(cd "$1" && cpack -G "$2" -D CPACK_OUTPUT_FILE_PREFIX="$out" 2>&1) || { echo "$log" >&2; return 1; }
}
pack "$win" ZIP
"$cli" build "$root/dist/parcelo.pcl" --stub "$win/builder/wizardstub.pcls" \
  --uninstaller "$win/builder/unistall.dll" --out "$out/SetupParcelo-$version.exe"
pack "$native" DEB

echo "Release $version in ${out#$root/}:"
for file in "parcelo-$version-win32.zip" "SetupParcelo-$version.exe" "parcelo_${version}_amd64.deb"; do
  [ -f "$out/$file" ] || { echo "missing $out/$file" >&2; exit 1; }
  printf '    %-32s %10s bytes\n' "$file" "$(stat -c %s "$out/$file")"
done
