#!/usr/bin/env bash
# The layers of the tree, checked on every include: a folder includes only from the folders
# its row names, and the programs see of the engine only its surface. Also: no `_WIN32`
# outside platform/ (the one place that knows which system it is on).
# Usage: layers.sh ROOT. Prints GoogleTest-style verdict lines.
set -uo pipefail
root=${1:?usage: layers.sh ROOT}
suite=layers
source "$root/tests/suites/lib/suite.bash"

# folder: the folders it may include from, lowest first. `surface` is the engine's front door
# below. tests/ and bench/ may include anything.
layers='
platform:    platform
archive:     platform archive
ui:          platform surface ui
common:      platform surface ui common
builder:     platform surface ui common builder
installer:   platform surface ui common installer
uninstaller: platform surface ui common uninstaller
tools:       platform surface common tools
demo:        demo
'

# What a program may include of the engine: the component, its types, errors and native codes,
# the accessors and named constants (methods, flags) of the entries its Directory() shows, and
# the few utilities programs share with it (the carried codec, DOS times, the byte cursor, path
# rules).
surface='
archive/archiver.h
archive/format/records.h
archive/format/zip_format.h
archive/core/types.h
archive/core/errors.h
archive/core/native_codes.h
archive/codec/crc32.h
archive/codec/inflate_pump.h
archive/format/byte_cursor.h
archive/format/dos_time.h
archive/select/path_rules.h
'

# The C++ files, relative to ROOT, one a line.
sources() {
  if git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
    git -C "$root" ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' '*.in'
  else
    (cd "$root" && find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' -o -name '*.in' \) \
      -print | sed 's#^\./##')
  fi
}

# Every include of the tree's own headers that its folder's row does not allow.
includes_follow_the_layers() {
  (cd "$root" && sources) | LAYERS=$layers SURFACE=$surface ROOT=$root python3 -c '
import os, re, sys
root = os.environ["ROOT"]
rows = dict(line.split(":", 1) for line in os.environ["LAYERS"].split("\n") if ":" in line)
rows = {folder.strip(): allowed.split() for folder, allowed in rows.items()}
surface = set(os.environ["SURFACE"].split())
include = re.compile(r"^#include \"(([a-z_]+)/[^\"]*)\"", re.M)
bad = []
for name in sys.stdin.read().split():
    allowed = rows.get(name.split("/")[0])
    if allowed is None:
        continue  # tests/, bench/, cmake/: free
    with open(os.path.join(root, name), encoding="utf-8", errors="replace") as f:
        text = f.read()
    for match in include.finditer(text):
        header, folder = match.groups()
        if not os.path.isdir(os.path.join(root, folder)):
            continue  # a system or resource header
        if folder in allowed or ("surface" in allowed and header in surface):
            continue
        line = text.count("\n", 0, match.start()) + 1
        bad.append(f"{name}:{line} includes {header}")
if bad:
    print("includes that cross a layer the wrong way (see the table in tests/suites/layers.sh):")
    print("\n".join(bad))
    sys.exit(1)
'
}

# `_WIN32` outside platform/ and the tests: system differences belong to the platform layer.
system_switches_only_in_platform() {
  local bad
  bad=$(cd "$root" && sources | grep -vE '^(platform|tests)/' | xargs -r grep -ln '_WIN32')
  [ -z "$bad" ] && return 0
  echo "_WIN32 outside platform/:"
  echo "$bad"
  return 1
}

check includes_follow_the_layers includes_follow_the_layers
check system_switches_only_in_platform system_switches_only_in_platform
finish
