#!/usr/bin/env bash
# Inflate and CRC-32 speed (not a test): our own decoder and CRC, which setup programs carry,
# against zlib's, in memory over the extraction corpus's mixed files (the first 64 MiB).
# Goal: our inflate within about 1.5x of zlib's time.
# Usage: bench/inflate_speed.sh [WORK]   (WORK: scratch folder, default build/bench)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-$root/build/bench}
mkdir -p "$work"
if [ ! -d "$work/mixed" ]; then
  echo "generating the mixed corpus..."
  python3 "$root/bench/make_corpus.py" mixed "$work/mixed"
fi
g++ -O2 -std=c++17 -I"$root" -o "$work/inflate_speed" "$root/bench/inflate_speed.cpp" \
  "$root/archive/codec/compact_inflate.cpp" "$root/archive/codec/compact_crc32.cpp" -lz
find "$work/mixed" -type f | sort | xargs "$work/inflate_speed"
