#!/usr/bin/env bash
# Install benchmark (not a test), against a peer installer, NSIS (makensis, zlib), on the same
# files: the 1500 mixed files of the fixed-seed corpus (text, structured binary and
# already-compressed data, about 150 MB; bench/make_corpus.py mixed). Medians of RUNS runs each
# (default 3), the contenders taking turns round by round so that a machine whose speed drifts
# slows them alike:
#   build:    native `parcelo-cli build` of a setup program (plainstub, the uninstaller)
#             against `makensis` of an installer of the same files (SetCompressor zlib,
#             WriteUninstaller, a Start-menu shortcut and the uninstall values: the same kind
#             of work as ours);
#   install:  our setup program's silent install (/S /D=) under Wine against the NSIS
#             installer's (/S /D=), each into an empty folder, and `parcelo-cli.exe extract`
#             of the same setup program under Wine as our own floor;
# with the peak resident memory of the installs and the sizes of both installers. Goals: both
# our times at or below the peer's, the silent install within 1.2 times the extraction.
# Usage: bench/install.sh [WORK]   (WORK: scratch folder, default build/bench-install; the
# corpus and a Wine prefix of its own are made once and kept there). Needs build/native's
# parcelo-cli and build/win64's plainstub, unistall.dll and parcelo-cli.exe.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-$root/build/bench-install}
cli=${PARCELO_CLI:-$root/build/native/tools/parcelo-cli}
win=${PARCELO_BUILD:-$root/build/win64}
mkdir -p "$work"
work=$(cd "$work" && pwd)
for needed in "$cli" "$win/builder/plainstub.pcls" "$win/builder/unistall.dll" \
  "$win/tools/parcelo-cli.exe"; do
  [ -f "$needed" ] || { echo "no $needed: build it first" >&2; exit 1; }
done
command -v makensis >/dev/null || { echo "no makensis (Debian package nsis)" >&2; exit 1; }

if [ ! -f "$work/corpus.done" ]; then
  echo "generating the corpus..."
  rm -rf "$work/corpus"
  python3 "$root/bench/make_corpus.py" mixed "$work/corpus"
  touch "$work/corpus.done"
fi
(cd "$work/corpus" && find . -type f | sort) >"$work/list"

# The same distribution for both: our profile (line 1: with the uninstaller), and the NSIS
# script, every file into the install folder.
{
  printf 'Bench\r\n1\r\n\r\n\r\n\r\n\r\nThe install benchmark.\r\n'
  sed "s|^\./|$work/corpus/|; s|\$|\r|" "$work/list"
} >"$work/bench.pcl"
{
  cat <<'EOF'
Unicode true
Target amd64-unicode
Name "Bench"
OutFile "nsis-setup.exe"
InstallDir "$PROGRAMFILES64\Bench"
RequestExecutionLevel user
SetCompressor zlib
Section
  SetOutPath "$INSTDIR"
EOF
  sed "s|^\./|  File \"$work/corpus/|; s|\$|\"|" "$work/list"
  cat <<'EOF'
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateDirectory "$SMPROGRAMS\Bench"
  CreateShortcut "$SMPROGRAMS\Bench\Uninstall Bench.lnk" "$INSTDIR\uninstall.exe"
  WriteRegStr HKCU "Software\Microsoft\Windows\CurrentVersion\Uninstall\Bench" "DisplayName" "Bench"
  WriteRegStr HKCU "Software\Microsoft\Windows\CurrentVersion\Uninstall\Bench" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "Software\Microsoft\Windows\CurrentVersion\Uninstall\Bench" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegStr HKCU "Software\Microsoft\Windows\CurrentVersion\Uninstall\Bench" "InstallLocation" "$INSTDIR"
SectionEnd
Section Uninstall
  RMDir /r "$INSTDIR"
SectionEnd
EOF
} >"$work/bench.nsi"

# Wine with a prefix of the benchmark's own (its installs register programs); wine64 is timed
# directly, the prefix and its server made ready once by wine-run.sh.
export WINEPREFIX=$work/wineprefix
"$root/scripts/wine-run.sh" cmd /c exit >/dev/null 2>&1
export WINEDEBUG=-all LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine=/usr/lib/wine/wine64
winpath() { echo "Z:$(echo "$1" | tr / '\\')"; }

# run COMMAND...: one run in $work with the output folder $work/out emptied first; prints the
# wall seconds and the peak resident memory in MiB.
run() {
  rm -rf "$work/out"
  (cd "$work" && /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>&1) ||
    { echo "failed: $*" >&2; exit 1; }
  LC_ALL=C awk '{printf "%s %.1f\n", $1, $2 / 1024}' "$work/time"
}
runs=${RUNS:-3}
# median NAME: the run of median time among those kept in $work/runs-NAME; prints its seconds
# and MiB.
median() { LC_ALL=C sort -g "$work/runs-$1" | sed -n "$(((runs + 1) / 2))p"; }
size_mb() { echo "scale=1; $(stat -c %s "$1") / 1048576" | bc; }
# say FORMAT ARGS...: printf with the decimal point whatever the locale Wine needs.
say() { LC_ALL=C printf "$@"; }
# installed WHAT COUNT: the last run left COUNT files in $work/out.
installed() {
  local count
  count=$(find "$work/out" -type f | wc -l)
  [ "$count" = "$2" ] || { echo "$1 left $count files in $work/out, not $2" >&2; exit 1; }
}

sed "s|^\./|$work/corpus/|" "$work/list" | xargs -d '\n' cat >/dev/null  # in the page cache
files=$(wc -l <"$work/list")
echo "corpus: $files files, $(du -sm "$work/corpus" | cut -f1) MB"

build_ours() {
  run "$cli" build "$work/bench.pcl" --stub "$win/builder/plainstub.pcls" \
    --uninstaller "$win/builder/unistall.dll" --out "$work/Setup.exe"
}
rm -f "$work"/runs-*
for ((round = 0; round < runs; round++)); do
  build_ours >>"$work/runs-build"
  run makensis -V1 "$work/bench.nsi" >>"$work/runs-makensis"
done
read -r t_build _ < <(median build)
read -r t_makensis _ < <(median makensis)
say 'build, median of %s: parcelo-cli build %.2f s (%s MB), makensis %.2f s (%s MB), ratio %.2f\n' \
  "$runs" "$t_build" "$(size_mb "$work/Setup.exe")" "$t_makensis" \
  "$(size_mb "$work/nsis-setup.exe")" "$(echo "$t_build / $t_makensis" | bc -l)"

out=$(winpath "$work/out")
for ((round = 0; round < runs; round++)); do
  run "$wine" "$work/Setup.exe" /S "/D=$out" >>"$work/runs-ours"
  installed "our silent install" "$files"
  run "$wine" "$work/nsis-setup.exe" /S "/D=$out" >>"$work/runs-nsis"
  installed "the NSIS silent install" "$((files + 1))"  # and its uninstall.exe
  run "$wine" "$win/tools/parcelo-cli.exe" extract "$(winpath "$work/Setup.exe")" "$out" \
    >>"$work/runs-extract"
  installed "parcelo-cli.exe extract" "$((files + 2))"  # and parcelo.ini, the uninstaller
done
read -r t_ours m_ours < <(median ours)
read -r t_nsis m_nsis < <(median nsis)
read -r t_extract m_extract < <(median extract)
say 'silent install under Wine, median of %s: ours %.2f s (peak %s MiB), NSIS %.2f s (peak %s MiB), parcelo-cli.exe extract %.2f s (peak %s MiB)\n' \
  "$runs" "$t_ours" "$m_ours" "$t_nsis" "$m_nsis" "$t_extract" "$m_extract"
say 'ratios: ours/NSIS %.2f, ours/extract %.2f\n' \
  "$(echo "$t_ours / $t_nsis" | bc -l)" "$(echo "$t_ours / $t_extract" | bc -l)"
rm -rf "$work/out" "$work"/runs-*
