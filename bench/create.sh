#!/usr/bin/env bash
# Creation benchmark (not a test): times `parcelo-cli create --level 9` against Info-ZIP
# `zip -9`, `7z a -tzip -mx=9` and plain zlib level-9 raw deflate of the same files
# (deflate_floor, the floor), median of 3 runs each, with the output sizes; on the mixed part
# of the corpus (1500 files of text, structured binary and already-compressed data, about
# 150 MB) and on its 20000 small files. Goals: no slower than zip -9 on both, within 1.1x of
# the floor on the mixed corpus.
# Then, on the same files: `parcelo-cli create --jobs 1` against the default (one job per
# processor; goal on mixed files: at most 0.6x the floor), and the setup program made by
# `parcelo-cli build` (default and --jobs 1) against the peer installer compiler `makensis`
# (zlib, not solid) of the same files. Goal: build within 1.1x of create.
# Usage: bench/create.sh [WORK]   (WORK: scratch folder, default build/bench-create; the corpus
# is generated once with a fixed seed and kept there). PARCELO_CLI picks the binary.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-$root/build/bench-create}
cli=${PARCELO_CLI:-$root/build/native/tools/parcelo-cli}
mkdir -p "$work"
work=$(cd "$work" && pwd)
[ -x "$cli" ] || { echo "no $cli: build it first" >&2; exit 1; }

if [ ! -f "$work/corpus.done" ]; then
  echo "generating the corpus..."
  rm -rf "$work/corpus"
  python3 "$root/bench/make_corpus.py" corpus "$work/corpus"
  touch "$work/corpus.done"
fi
g++ -O2 -std=c++17 -o "$work/deflate_floor" "$root/bench/deflate_floor.cpp" -lz
# The stub of the setup programs: any file shaped like a Windows program will do, as the
# bytes are only copied in front of the archive.
python3 - "$work/stub.pcls" <<'PY'
import struct, sys
head = bytearray(64); head[0:2] = b'MZ'; head[60:64] = struct.pack('<I', 64)
pe = b'PE\0\0' + struct.pack('<HHIIIHH', 0x14c, 0, 0, 0, 0, 0, 0x0102)
open(sys.argv[1], 'wb').write(bytes(head) + pe + bytes(60000))
PY

# seconds COMMAND...: wall time of one run, its output archive removed first.
seconds() {
  rm -f "$work/out.zip" "$work/out.raw"
  local start end
  start=$(date +%s.%N)
  (cd "$work/corpus" && "$@" >/dev/null)
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}
# median3 COMMAND...: the middle of three runs.
median3() {
  { seconds "$@"; seconds "$@"; seconds "$@"; } | sort -g | sed -n 2p
}
size_mb() { echo "scale=2; $(stat -c %s "$1") / 1048576" | bc; }

# bench TITLE FOLDER...: the four contenders on the files below the corpus's FOLDERs.
bench() {
  local title=$1; shift
  (cd "$work/corpus" && find "$@" -type f | sort) >"$work/list"
  (cd "$work/corpus" && xargs -d '\n' cat <"$work/list" >/dev/null)  # all read from the cache
  echo "$title: $(wc -l <"$work/list") files, $(cd "$work/corpus" && du -scm "$@" | tail -1 | cut -f1) MB"
  local t_cli t_zip t_7z t_floor s_cli s_zip s_7z s_floor
  t_cli=$(median3 "$cli" create --level 9 "$work/out.zip" "$@")
  s_cli=$(size_mb "$work/out.zip")
  t_zip=$(median3 zip -qr9 "$work/out.zip" "$@")
  s_zip=$(size_mb "$work/out.zip")
  t_7z=$(median3 7z a -tzip -mx=9 -bd "$work/out.zip" "$@")
  s_7z=$(size_mb "$work/out.zip")
  t_floor=$(median3 "$work/deflate_floor" "$work/list" "$work/out.raw")
  s_floor=$(size_mb "$work/out.raw")
  printf '  median of 3: parcelo-cli %.2f s (%s MB), zip -9 %.2f s (%s MB), 7z -mx=9 %.2f s (%s MB), deflate floor %.2f s (%s MB)\n' \
    "$t_cli" "$s_cli" "$t_zip" "$s_zip" "$t_7z" "$s_7z" "$t_floor" "$s_floor"
  printf '  ratios: parcelo-cli/zip %.2f, parcelo-cli/floor %.2f\n' \
    "$(echo "$t_cli / $t_zip" | bc -l)" "$(echo "$t_cli / $t_floor" | bc -l)"

  # One job against the default, and the setup program of the same files.
  local t_cli1 t_build t_build1 t_nsis s_build s_nsis
  t_cli1=$(median3 "$cli" create --jobs 1 --level 9 "$work/out.zip" "$@")
  {
    printf 'Bench\r\n0\r\n\r\n\r\n\r\n\r\nBench\r\n'
    sed "s|^|$work/corpus/|; s|\$|\r|" "$work/list"
  } >"$work/bench.pcl"
  {
    printf 'Name Bench\nOutFile "%s"\nSetCompressor /FINAL zlib\nInstallDir $TEMP\\bench\n' \
      "$work/out.zip"
    printf 'RequestExecutionLevel user\nSection\nSetOutPath $INSTDIR\n'
    sed "s|^\(.*\)\$|File \"$work/corpus/\\1\"|" "$work/list"
    printf 'SectionEnd\n'
  } >"$work/bench.nsi"
  t_build=$(median3 "$cli" build "$work/bench.pcl" --stub "$work/stub.pcls" --out "$work/out.zip")
  s_build=$(size_mb "$work/out.zip")
  t_build1=$(median3 "$cli" build --jobs 1 "$work/bench.pcl" --stub "$work/stub.pcls" \
    --out "$work/out.zip")
  t_nsis=$(median3 makensis -V1 "$work/bench.nsi")
  s_nsis=$(size_mb "$work/out.zip")
  printf '  median of 3: create --jobs 1 %.2f s, build %.2f s (%s MB), build --jobs 1 %.2f s, makensis %.2f s (%s MB)\n' \
    "$t_cli1" "$t_build" "$s_build" "$t_build1" "$t_nsis" "$s_nsis"
  printf '  ratios: create/create --jobs 1 %.2f, create/floor %.2f, create --jobs 1/floor %.2f, build/create %.2f, build/makensis %.2f\n' \
    "$(echo "$t_cli / $t_cli1" | bc -l)" "$(echo "$t_cli / $t_floor" | bc -l)" \
    "$(echo "$t_cli1 / $t_floor" | bc -l)" "$(echo "$t_build / $t_cli" | bc -l)" \
    "$(echo "$t_build / $t_nsis" | bc -l)"
}

bench "mixed corpus" text bin packed
bench "small files" small
rm -f "$work/out.zip" "$work/out.raw" "$work/list" "$work/bench.pcl" "$work/bench.nsi"
