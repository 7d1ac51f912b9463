#!/usr/bin/env bash
# Builds the archive fuzz target with clang, libFuzzer and AddressSanitizer in
# ROOT/build/cli-fuzz and runs it for about a minute (PARCELO_FUZZ_SECONDS) over the seed
# corpus of tests/fuzz/seeds. A crash, a hang (10 s per input) or a leak fails the suite; the
# input that caused it stays in build/cli-fuzz/artifacts.
# Usage: fuzz.sh ROOT. Prints GoogleTest-style verdict lines.
set -uo pipefail
root=${1:?usage: fuzz.sh ROOT}
build=$root/build/cli-fuzz
seconds=${PARCELO_FUZZ_SECONDS:-60}

suite=fuzz
source "$root/tests/suites/lib/suite.bash"

# Builds the target and runs it over the corpus; fails on a build failure or a finding.
open_list_test() {
  cmake -S "$root" -B "$build" -Wno-dev -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,fuzzer-no-link -fno-omit-frame-pointer" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address" -DPARCELO_LIBFUZZER=ON >/dev/null &&
    cmake --build "$build" -j2 --target open_archive_fuzzer >"$build/build.log" 2>&1 ||
    { tail -30 "$build/build.log"; echo "build failed"; return 1; }
  mkdir -p "$build/corpus" "$build/artifacts"
  ASAN_OPTIONS=detect_leaks=1 "$build/tests/fuzz/open_archive_fuzzer" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/" \
    "$build/corpus" "$root/tests/fuzz/seeds" 2>&1 | tail -40
  return "${PIPESTATUS[0]}"
}

check open_list_test open_list_test
finish
