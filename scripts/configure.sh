#!/usr/bin/env bash
# Configures and builds the four build folders:
#   build/native    g++: engine, parcelo-cli, unit tests
#   build/sanitize  the same under AddressSanitizer + UndefinedBehaviorSanitizer
#   build/win64     mingw-w64 x86_64: every Windows program and the Windows tests (run under Wine)
#   build/win32     mingw-w64 i686: the 32-bit release build, compiled and linked only
# Usage: configure.sh [--main] [FOLDER...]   (FOLDER: native, sanitize, win64, win32; default
# all four)
#   --main  only what the main job and the packages need, no tests: parcelo-cli in native, the
#           release programs (builder, stubs, uninstaller, parcelo-cli.exe, the demo's program)
#           in win32
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
main=0
if [ "${1:-}" = --main ]; then main=1; shift; fi

configure() {  # folder, cmake arguments...
  local dir=$root/build/$1; shift
  local targets=()
  if ((main)); then
    case $(basename "$dir") in
      native) targets=(--target parcelo-cli) ;;
      win32) targets=(--target Parcelo plainstub wizardstub skinstub uninstaller parcelo-cli hello) ;;
    esac
  fi
  cmake -S "$root" -B "$dir" -Wno-dev "$@" >/dev/null
  echo "== building $(basename "$dir")"
  cmake --build "$dir" -j"$jobs" "${targets[@]}" -- --no-print-directory |
    grep -E 'error|warning:|Linking' || true
  cmake --build "$dir" -j"$jobs" "${targets[@]}" >/dev/null  # fails the script if the first pass failed
}

tests=ON
if ((main)); then tests=OFF; fi
folders=("$@")
((${#folders[@]})) || folders=(native sanitize win64 win32)
for folder in "${folders[@]}"; do
  case $folder in
    native) configure native -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPARCELO_TESTS=$tests ;;
    sanitize) configure sanitize -DCMAKE_BUILD_TYPE=Debug -DPARCELO_SANITIZE=ON ;;
    win64)
      configure win64 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$root/scripts/wine-run.sh" ;;
    win32)
      configure win32 -DCMAKE_BUILD_TYPE=Release -DPARCELO_TESTS=OFF \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-i686.cmake" ;;
    *) echo "configure.sh: unknown build folder $folder" >&2; exit 2 ;;
  esac
done
