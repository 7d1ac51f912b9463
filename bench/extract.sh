#!/usr/bin/env bash
# Extraction benchmark (not a test): times `parcelo-cli extract` against Info-ZIP `unzip -q`
# and against plain zlib inflate of the same entries (inflate_floor, the floor), median of 3
# runs each, printed as seconds and ratios; then the peak resident memory of extracting one
# 1 GiB entry. Goals: no slower than unzip, within 1.2x of the floor, under 32 MiB. The same
# for the corpus's 20000 small files alone.
# Usage: bench/extract.sh [WORK]   (WORK: scratch folder, default build/bench; the corpus is
# generated once with a fixed seed and kept there). PARCELO_CLI picks the binary.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-$root/build/bench}
cli=${PARCELO_CLI:-$root/build/native/tools/parcelo-cli}
mkdir -p "$work"
[ -x "$cli" ] || { echo "no $cli: build it first" >&2; exit 1; }

if [ ! -f "$work/corpus.zip" ]; then
  echo "generating the corpus..."
  rm -rf "$work/corpus"
  python3 "$root/bench/make_corpus.py" corpus "$work/corpus"
  (cd "$work/corpus" && zip -qr9 "$work/corpus.zip" .)
fi
python3 "$root/bench/make_corpus.py" manifest "$work/corpus.zip" >"$work/manifest"
g++ -O2 -std=c++17 -o "$work/inflate_floor" "$root/bench/inflate_floor.cpp" -lz

# seconds COMMAND...: wall time of one run into a fresh $work/out.
seconds() {
  rm -rf "$work/out" && mkdir -p "$work/out"
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}
# median3 COMMAND...: the middle of three runs.
median3() {
  { seconds "$@"; seconds "$@"; seconds "$@"; } | sort -g | sed -n 2p
}
# contest ZIP MANIFEST LABEL GOAL: parcelo-cli, unzip and the floor extracting ZIP, median of 3
# each, and the ratios; LABEL leads both lines, GOAL ends the ratios line.
contest() {
  local zip=$1 manifest=$2 label=$3 goal=$4 t_cli t_unzip t_floor
  cat "$zip" >/dev/null  # the archive in the page cache for every contender
  t_cli=$(median3 "$cli" extract "$zip" "$work/out")
  t_unzip=$(median3 unzip -q -o "$zip" -d "$work/out")
  t_floor=$(median3 "$work/inflate_floor" "$zip" "$manifest" "$work/out")
  printf '%smedian of 3: parcelo-cli %.2f s, unzip %.2f s, inflate floor %.2f s\n' \
    "$label" "$t_cli" "$t_unzip" "$t_floor"
  printf '%sratios: parcelo-cli/unzip %.2f, parcelo-cli/floor %.2f%s\n' "$label" \
    "$(echo "$t_cli / $t_unzip" | bc -l)" "$(echo "$t_cli / $t_floor" | bc -l)" "$goal"
}

entries=$(wc -l <"$work/manifest")
echo "corpus: $entries files, $(du -sm "$work/corpus" | cut -f1) MB, zip -9: $(($(stat -c %s "$work/corpus.zip") / 1048576)) MB"
contest "$work/corpus.zip" "$work/manifest" "" ""

# The 20000 small files alone, where the cost per file shows.
if [ ! -f "$work/small.zip" ]; then
  (cd "$work/corpus" && zip -qr9 "$work/small.zip" small)
fi
python3 "$root/bench/make_corpus.py" manifest "$work/small.zip" >"$work/small.manifest"
contest "$work/small.zip" "$work/small.manifest" "small files, " " (goal: at most 2.5)"

# Peak memory: one 1 GiB entry.
if [ ! -f "$work/big.zip" ]; then
  python3 "$root/bench/make_corpus.py" big "$work/big.bin"
  (cd "$work" && zip -q big.zip big.bin && rm big.bin)
fi
peak() {  # peak resident memory in MiB of COMMAND...
  rm -rf "$work/out" && mkdir -p "$work/out"
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk '/Maximum resident set size/ {printf "%.1f", $6 / 1024}'
}
echo "peak resident memory extracting a 1 GiB entry: parcelo-cli $(peak "$cli" extract "$work/big.zip" "$work/out") MiB, unzip $(peak unzip -q -o "$work/big.zip" -d "$work/out") MiB"
rm -rf "$work/out"
