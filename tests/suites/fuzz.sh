#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer and AddressSanitizer in ROOT/build/cli-fuzz and
# runs each for about a minute (PARCELO_FUZZ_SECONDS): the archive target over the seed corpus
# of tests/fuzz/seeds, the inflate target (ours against zlib's) over tests/fuzz/inflate_seeds.
# A crash, a difference from zlib, a hang (10 s per input) or a leak fails the suite; the input
# that caused it stays in build/cli-fuzz/artifacts.
# Usage: fuzz.sh ROOT. Prints GoogleTest-style verdict lines.
set -uo pipefail
root=${1:?usage: fuzz.sh ROOT}
build=$root/build/cli-fuzz
seconds=${PARCELO_FUZZ_SECONDS:-60}

suite=fuzz
source "$root/tests/suites/lib/suite.bash"

# fuzz_target TARGET SEEDS: builds TARGET and runs it over its corpus and SEEDS (a folder of
# tests/fuzz); fails on a build failure or a finding.
fuzz_target() {
  local target=$1 seeds=$2
  cmake -S "$root" -B "$build" -Wno-dev -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,fuzzer-no-link -fno-omit-frame-pointer" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address" -DPARCELO_LIBFUZZER=ON >/dev/null &&
    cmake --build "$build" -j2 --target "$target" >"$build/build.log" 2>&1 ||
    { tail -30 "$build/build.log"; echo "build failed"; return 1; }
  mkdir -p "$build/corpus/$target" "$build/artifacts"
  ASAN_OPTIONS=detect_leaks=1 "$build/tests/fuzz/$target" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/" \
    "$build/corpus/$target" "$root/tests/fuzz/$seeds" 2>&1 | tail -40
  return "${PIPESTATUS[0]}"
}
open_list_test() { fuzz_target open_archive_fuzzer seeds; }
inflate_test() { fuzz_target inflate_fuzzer inflate_seeds; }

check open_list_test open_list_test
check inflate_test inflate_test
finish
