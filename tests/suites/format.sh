#!/usr/bin/env bash
# Every C++ file of the tree is in the form of the committed .clang-format: clang-format
# --dry-run --Werror over the files git knows (tracked, and new ones not ignored), or over every
# file outside build/ in a copy without git. The files that are not are named; `clang-format
# -i FILE` mends them. Usage: format.sh ROOT. Prints GoogleTest-style verdict lines.
set -uo pipefail
root=${1:?usage: format.sh ROOT}
suite=format
source "$root/tests/suites/lib/suite.bash"

# The C++ files, relative to ROOT, separated by zero bytes.
sources() {
  if git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
    git -C "$root" ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h'
  else
    (cd "$root" && find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0)
  fi
}

clang_format_applied() {
  command -v clang-format >/dev/null || { echo "clang-format is not installed"; return 1; }
  local unformatted
  unformatted=$(cd "$root" && sources | xargs -0 -r clang-format --dry-run --Werror 2>&1 |
    grep -o '^[^:]*\.\(cpp\|h\):' | tr -d : | sort -u)
  [ -z "$unformatted" ] && return 0
  echo "not in the form of .clang-format (clang-format -i FILE mends it):"
  echo "$unformatted"
  return 1
}

check clang_format_applied clang_format_applied
finish
