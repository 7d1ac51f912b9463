#!/usr/bin/env bash
# The main job of scripts/build.sh: makes the demo setup program from demo/ with parcelo-cli
# build, natively (POSIX paths) and under Wine (Windows paths), and lists what went in.
#
#   bash scripts/demo.sh
#     PARCELO_BUILD overrides build/win64, PARCELO_NATIVE overrides build/native,
#     PARCELO_DEMO overrides build/demo (the output folder).
#
# The installer stub is plainstub.pcls when one has been built. Until the installer stubs
# exist, the Windows parcelo-cli.exe stands in for it: a real program, so the setup program
# runs and lists its own archive, but it installs nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
win=${PARCELO_BUILD:-$root/build/win64}
native=${PARCELO_NATIVE:-$root/build/native}
out=${PARCELO_DEMO:-$root/build/demo}
wine_run=$root/scripts/wine-run.sh

# The Windows name of a Linux path on Wine's drive Z:.
winpath() { echo "Z:$(echo "$1" | tr / '\\')"; }

# demo/demo.pcl lists its files by bare name, relative to demo/files/; the builder and the
# stubs expect full paths, and those differ between the systems. Writes the profile with
# FOLDER (final separator included) put in front of every file line; line ends stay CR LF.
write_profile() {  # write_profile TARGET FOLDER
  local line index=0
  while IFS= read -r line; do
    if ((index >= 7)); then line=$2$line; fi
    printf '%s\n' "$line"
    index=$((index + 1))
  done <"$root/demo/demo.pcl" >"$1"
}

# A built stub: in the build's output (beside Parcelo.exe, where the builder offers stubs, or
# in the stubs' own folder), never the placeholder stubs the test suites make in their work
# folders; and a Windows program, starting with "MZ".
stub=
while IFS= read -r found; do
  if [ "$(head -c 2 "$found")" = MZ ]; then stub=$found; break; fi
done < <(find "$win/builder" "$win/installer" -type f -name plainstub.pcls 2>/dev/null | sort)
standin=
if [ -z "$stub" ]; then
  stub=$win/tools/parcelo-cli.exe
  standin=1
fi
uninstaller=$win/builder/unistall.dll

rm -rf "$out"
mkdir -p "$out"
write_profile "$out/demo-linux.pcl" "$root/demo/files/"
write_profile "$out/demo-windows.pcl" "$(winpath "$root/demo/files")\\"

if [ -n "$standin" ]; then
  echo "NOTE: no installer stub is built yet; the Windows parcelo-cli.exe stands in for it."
  echo "      The demo setup program runs, but as parcelo-cli: it lists its own archive"
  echo "      and installs nothing."
else
  echo "installer stub: ${stub#$root/}"
fi

"$native/tools/parcelo-cli" build "$out/demo-linux.pcl" --stub "$stub" \
  --uninstaller "$uninstaller" --out "$out/Setupdemo-linux.exe"
"$wine_run" "$win/tools/parcelo-cli.exe" build "$(winpath "$out/demo-windows.pcl")" \
  --stub "$(winpath "$stub")" --uninstaller "$(winpath "$uninstaller")" \
  --out "$(winpath "$out/Setupdemo.exe")"

echo "-- parcelo-cli list $(winpath "$out/Setupdemo.exe") (under Wine)"
if [ -n "$standin" ]; then
  # The stand-in stub is parcelo-cli itself: the setup program lists its own archive.
  "$wine_run" "$out/Setupdemo.exe" list "$(winpath "$out/Setupdemo.exe")"
else
  "$wine_run" "$win/tools/parcelo-cli.exe" list "$(winpath "$out/Setupdemo.exe")"
fi
echo "-- parcelo-cli list ${out#$root/}/Setupdemo-linux.exe"
"$native/tools/parcelo-cli" list "$out/Setupdemo-linux.exe"

echo "Demo setup program: $out/Setupdemo.exe (made under Wine from Windows paths)"
echo "                    $out/Setupdemo-linux.exe (made natively from POSIX paths)"
if [ -n "$standin" ]; then
  echo "Its stub is the stand-in parcelo-cli.exe, not an installer stub."
fi
