#!/usr/bin/env bash
# parcelo-cli against archives made at test time by real tools: Info-ZIP zip, 7-Zip and
# Python's zipfile, each also behind an executable-like prefix with and without adjusted
# offsets; damaged archives; names that try to leave the destination; a signed setup
# program; and the Windows build under Wine with Cyrillic names.
# Python's zipfile is the reference for names, sizes, CRCs and extracted bytes.
# Then archives written by parcelo-cli create and setup programs written by parcelo-cli sfx,
# checked with unzip, 7-Zip and Python's zipfile, field by field and natively and under Wine.
# Usage: cli_tools.sh ROOT (the native binaries in ROOT/build/native, Windows in ROOT/build/win64;
# PARCELO_CLI and PARCELO_WIN_CLI name other binaries).
# Prints GoogleTest-style lines; exit status 1 when a case failed.
set -uo pipefail
root=${1:?usage: cli_tools.sh ROOT}
here=$root/tests/suites/cli_tools
cli=${PARCELO_CLI:-$root/build/native/tools/parcelo-cli}
win_cli=${PARCELO_WIN_CLI:-$root/build/win64/tools/parcelo-cli.exe}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ref() { python3 "$here/reference.py" "$@"; }
mk() { python3 "$here/make_archive.py" "$@"; }
fail() { echo "$*"; return 1; }

passed=0
failed=()
# run_case NAME COMMAND...: one test case in a subshell with errexit; its output is shown
# only when it fails.
run_case() {
  local name=$1; shift
  echo "[ RUN      ] $name"
  ( set -e; cd "$work"; "$@" ) >"$work/case.log" 2>&1
  if (($? == 0)); then
    echo "[       OK ] $name"; passed=$((passed + 1))
  else
    sed 's/^/    /' "$work/case.log"; echo "[  FAILED  ] $name"; failed+=("$name")
  fi
}
skip_case() { echo "[ SKIPPED  ] $1: $2"; }

# ---- the files to archive: text, binary, an empty file, nested and empty folders ----
src=$work/src
mkdir -p "$src/sub/deep" "$src/emptydir"
python3 - "$src" <<'EOF'
import random, sys
rng = random.Random(7)
root = sys.argv[1]
words = ['setup', 'archive', 'folder', 'entry', 'deflate', 'stub', 'install', 'program']
open(root + '/text.txt', 'w').write(
    '\n'.join(' '.join(rng.choice(words) for _ in range(12)) for _ in range(6000)))
open(root + '/bin.dat', 'wb').write(bytes(rng.getrandbits(8) for _ in range(300000)))
open(root + '/sub/deep/note.txt', 'w').write('a note\n')
EOF
: >"$src/empty.txt"
mk prefix "$work/prefix.bin"

# ---- builders: build_* ARCHIVE makes ARCHIVE (absolute path) from $src ----
build_zip_deflate()    { (cd "$src" && zip -qr "$1" .); }
build_zip_stored()     { (cd "$src" && zip -qr0 "$1" .); }
build_zip_comment()    { build_zip_deflate "$1" && echo "archive comment" | zip -qz "$1"; }
build_zip_descriptor() { (cd "$src" && zip -qr -fd "$1" .); }
# Streaming input to a pipe: zip cannot seek back and writes data descriptors (and Zip64).
build_zip_stream()     { cat "$src/text.txt" | zip -q - - | cat >"$1"; }
build_zip_zip64()      { (cd "$src" && zip -qr -fz "$1" .); }
build_7z()             { (cd "$src" && 7z a -tzip -bd -y "$1" text.txt bin.dat empty.txt sub emptydir >/dev/null); }
build_py_zip64()       { mk zip64 "$1" "$src/text.txt" "$src/bin.dat" "$src/empty.txt"; }
builders=(zip_deflate zip_stored zip_comment zip_descriptor zip_stream zip_zip64 7z py_zip64)

# expect_same_as_reference ARCHIVE [FIELDS]: list equals Python's listing (FIELDS as in
# reference.py), test reports every entry OK, extract writes the bytes Python extracts.
expect_same_as_reference() {
  local archive=$1 fields=${2:-} out
  out=$(mktemp -d "$work/out.XXXX")
  "$cli" list "$archive" | cut -f"${fields:-1-7}" >"$out/list"
  ref list "$archive" "$fields" >"$out/list.ref"
  diff "$out/list.ref" "$out/list" || fail "listing differs from Python's"
  "$cli" test "$archive" >"$out/test" || fail "test failed: $(cat "$out/test")"
  [ "$(grep -c '^OK	' "$out/test")" = "$(wc -l <"$out/list.ref")" ] || fail "not every entry OK"
  "$cli" extract "$archive" "$out/x" >"$out/extract" || fail "extract failed: $(cat "$out/extract")"
  ref extract "$archive" "$out/x.ref"
  diff -r "$out/x.ref" "$out/x" || fail "extracted files differ"
}

# The archive as made, behind the prefix as is (offsets count from the archive's start),
# and behind the prefix with offsets adjusted by zip -A (counting from the file's start).
case_plain()    { "build_$1" "$work/$1.zip" && expect_same_as_reference "$work/$1.zip"; }
case_prefixed() {
  "build_$1" "$work/$1.p.zip"
  cat "$work/prefix.bin" "$work/$1.p.zip" >"$work/$1.setup.exe"
  expect_same_as_reference "$work/$1.setup.exe"
}
case_adjusted() {
  "build_$1" "$work/$1.a.zip"
  cat "$work/prefix.bin" "$work/$1.a.zip" >"$work/$1.adjusted.exe"
  zip -qA "$work/$1.adjusted.exe" 2>/dev/null || {
    echo "zip -A refuses this archive; offsets adjusted by make_archive.py"
    mk adjust "$work/$1.adjusted.exe" "$work/prefix.bin"
  }
  expect_same_as_reference "$work/$1.adjusted.exe"
}
for b in "${builders[@]}"; do
  run_case "real_tools.$b" case_plain "$b"
  run_case "real_tools.$b.behind_prefix" case_prefixed "$b"
  run_case "real_tools.$b.behind_prefix_adjusted" case_adjusted "$b"
done

# ---- damaged archives: the directory is rebuilt from the local headers ----
# Local headers carry no attributes, so the rebuilt listing is compared on method, sizes,
# CRC and name; the entries, tests and extracted bytes must all be there.
damage_stray_byte()   { printf 'X' >>"$1"; }
damage_truncate_dir() { mk truncate-dir "$1"; }
damage_count_ffff()   { mk count-ffff "$1"; }
case_rebuilt() {
  build_zip_deflate "$work/$1.good.zip"
  cp "$work/$1.good.zip" "$work/$1.zip"
  "damage_$1" "$work/$1.zip"
  local out=$work/$1.out
  mkdir -p "$out"
  ref list "$work/$1.good.zip" 1,2,3,4,7 >"$out/list.ref"
  "$cli" list "$work/$1.zip" | cut -f1-4,7 >"$out/list"
  diff "$out/list.ref" "$out/list" || fail "rebuilt listing differs"
  "$cli" test "$work/$1.zip" >"$out/test" || fail "test failed: $(cat "$out/test")"
  "$cli" extract "$work/$1.zip" "$out/x" || fail "extract failed"
  diff -r "$src" "$out/x" || fail "extracted files differ"
}
for d in stray_byte truncate_dir count_ffff; do run_case "damaged.$d" case_rebuilt "$d"; done

# Bytes without any local header: the archive fails with native code 35 for every command.
case_no_local_header() {
  head -c 5000 "$src/text.txt" >"$work/text.zip"
  local cmd args
  for cmd in list test extract; do
    args=("$cmd" "$work/text.zip")
    if [ "$cmd" = extract ]; then args+=("$work/nolocal"); fi
    if "$cli" "${args[@]}" >"$work/stdout" 2>"$work/stderr"; then
      fail "$cmd succeeded"
    fi
    grep -q 'Native error: 00035' "$work/stderr" || fail "$cmd: $(cat "$work/stderr")"
  done
  [ ! -e "$work/nolocal" ] || [ -z "$(ls -A "$work/nolocal")" ] || fail "extract wrote files"
}
run_case damaged.no_local_header case_no_local_header

# One entry's data damaged: that entry fails with native code 8, the others go on.
case_bad_entry() {
  build_zip_deflate "$work/bad.zip"
  mk flip-data "$work/bad.zip" bin.dat
  if "$cli" test "$work/bad.zip" >"$work/test"; then fail "test succeeded"; fi
  grep -q '^FAILED	bin.dat	.*Native error: 00008$' "$work/test" || fail "$(cat "$work/test")"
  [ "$(grep -c '^OK	' "$work/test")" = "$(($("$cli" list "$work/bad.zip" | wc -l) - 1))" ] ||
    fail "the other entries are not all OK"
  if "$cli" extract "$work/bad.zip" "$work/bad" >"$work/extract"; then fail "extract succeeded"; fi
  grep -q '^FAILED	bin.dat	' "$work/extract" || fail "$(cat "$work/extract")"
  [ ! -e "$work/bad/bin.dat" ] || fail "the damaged entry's file was left behind"
  cmp "$src/sub/deep/note.txt" "$work/bad/sub/deep/note.txt" || fail "later entry missing"
}
run_case damaged.bad_entry_data case_bad_entry

# ---- names that would leave the destination are refused, the good one extracted ----
case_traversal() {
  local absolute=$work/trav/absolute_evil.txt
  mkdir -p "$work/trav/dest"
  mk traversal "$work/trav/evil.zip" "$absolute"
  if "$cli" extract "$work/trav/evil.zip" "$work/trav/dest" >"$work/trav/out"; then
    fail "extract succeeded"
  fi
  [ "$(grep -c '^FAILED	.*Native error: 00019$' "$work/trav/out")" = 5 ] || fail "$(cat "$work/trav/out")"
  [ "$(cd "$work/trav" && find . | sort | tr '\n' ' ')" = ". ./dest ./dest/good.txt ./evil.zip ./out " ] ||
    fail "files outside the destination: $(cd "$work/trav" && find .)"
  [ ! -e "$work/evil.txt" ] && [ ! -e "$work/evil2.txt" ] || fail "escaped to $work"
}
run_case path_traversal case_traversal

# ---- a signed setup program lists, tests and extracts like the unsigned one ----
case_signed() {
  local s=$work/signed
  mkdir -p "$s"
  build_zip_deflate "$s/payload.zip"
  cat "$win_cli" "$s/payload.zip" >"$s/setup.exe"
  zip -qA "$s/setup.exe"
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$s/key.pem" -out "$s/cert.pem" \
    -days 2 -subj "/CN=Parcelo Test" 2>/dev/null
  osslsigncode sign -certs "$s/cert.pem" -key "$s/key.pem" -in "$s/setup.exe" \
    -out "$s/signed.exe" >/dev/null
  cmp -s "$s/setup.exe" "$s/signed.exe" && fail "signing changed nothing"
  local f cmd
  for f in setup signed; do
    for cmd in list test; do "$cli" $cmd "$s/$f.exe" >"$s/$f.$cmd"; done
    "$cli" extract "$s/$f.exe" "$s/$f.x"
  done
  diff "$s/setup.list" "$s/signed.list" || fail "listings differ"
  diff "$s/setup.test" "$s/signed.test" || fail "test reports differ"
  diff -r "$s/setup.x" "$s/signed.x" || fail "extracted files differ"
  diff -r "$src" "$s/signed.x" || fail "extracted files differ from the sources"
  osslsigncode verify -CAfile "$s/cert.pem" -in "$s/signed.exe" >"$s/verify" 2>&1 ||
    fail "verify rejects the signed file: $(cat "$s/verify")"
}
if [ -f "$win_cli" ]; then
  run_case signed_setup case_signed
else
  skip_case signed_setup "no PE stub: $win_cli is not built"
fi

# ---- command-line contract ----
case_usage() {
  local args status
  for args in "" "list" "list a b" "extract a" "extract a b c d" "frob a" "--bogus list a" \
              "--version extra"; do
    # shellcheck disable=SC2086
    status=0; "$cli" $args >/dev/null 2>&1 || status=$?
    [ "$status" = 2 ] || fail "'$args' gave status $status, not 2"
  done
  "$cli" --version | grep -q '^parcelo-cli ' || fail "no version"
  status=0; "$cli" list "$work/missing.zip" 2>"$work/err" || status=$?
  [ "$status" = 1 ] && grep -q 'Native error: 00012' "$work/err" || fail "missing archive: $status"
}
run_case command_line.usage_and_status case_usage

case_mask() {
  build_zip_deflate "$work/mask.zip"
  "$cli" extract "$work/mask.zip" "$work/mask" '*.txt'
  [ "$(cd "$work/mask" && find . -type f | sort | tr '\n' ' ')" = \
    "./empty.txt ./sub/deep/note.txt ./text.txt " ] || fail "$(cd "$work/mask" && find .)"
}
run_case command_line.extract_mask case_mask

# ---- Cyrillic names: OEM 866 in the archive, UTF-8 on POSIX, ANSI 1251 under Wine ----
cyr=$work/cyr
mkdir -p "$cyr/src"
# File names in OEM 866 bytes, so that zip stores them as a DOS tool would.
name866() { printf '%s' "$1" | iconv -f utf-8 -t cp866; }
mkdir -p "$cyr/src/$(name866 Папка)"
echo "привет" >"$cyr/src/$(name866 Привет).txt"
echo "файл" >"$cyr/src/$(name866 Папка)/$(name866 Файл).txt"
(cd "$cyr/src" && LC_ALL=C zip -qr "$cyr/Архив.zip" .)

case_cyrillic_native() {
  expect_same_as_reference "$cyr/Архив.zip"
  "$cli" list "$cyr/Архив.zip" | grep -q '	Папка/Файл.txt$' || fail "name not read as OEM 866"
  "$cli" list --no-oem-names "$cyr/Архив.zip" | cut -f7 | grep -q "^$(name866 Папка)/" ||
    fail "--no-oem-names changed the name bytes"
}
run_case cyrillic.native case_cyrillic_native

# The Windows build under Wine: the same lines in code page 1251 and the same files.
case_cyrillic_wine() {
  local wine=$root/scripts/wine-run.sh w=$cyr/wine
  mkdir -p "$w"
  winpath() { local p=${1//\//\\}; printf 'Z:%s' "$p"; }
  local cmd
  for cmd in list test; do
    "$cli" $cmd "$cyr/Архив.zip" >"$w/$cmd.native"
    "$wine" "$win_cli" $cmd "$(winpath "$cyr/Архив.zip")" </dev/null >"$w/$cmd.raw"
    tr -d '\r' <"$w/$cmd.raw" | iconv -f cp1251 -t utf-8 >"$w/$cmd.wine"
    diff "$w/$cmd.native" "$w/$cmd.wine" || fail "$cmd differs under Wine"
  done
  "$wine" "$win_cli" extract "$(winpath "$cyr/Архив.zip")" "$(winpath "$w/x")" </dev/null
  "$cli" extract "$cyr/Архив.zip" "$w/x.native"
  diff -r "$w/x.native" "$w/x" || fail "Wine extracted other files"
  [ -f "$w/x/Папка/Файл.txt" ] || fail "no Папка/Файл.txt: $(cd "$w/x" && find .)"
  # The damaged archive's status and message under Windows, too.
  head -c 5000 "$src/text.txt" >"$w/text.zip"
  local status=0
  "$wine" "$win_cli" list "$(winpath "$w/text.zip")" </dev/null >/dev/null 2>"$w/err" || status=$?
  [ "$status" = 1 ] && grep -q 'Native error: 00035' "$w/err" || fail "status $status: $(cat "$w/err")"
}
if [ -f "$win_cli" ]; then
  run_case cyrillic.wine case_cyrillic_wine
else
  skip_case cyrillic.wine "$win_cli is not built"
fi

# ---- archives written by parcelo-cli create, setup programs written by parcelo-cli sfx ----
fields() { python3 "$here/zip_fields.py" "$@"; }
# field NAME: the value of NAME=... in the `fields end` line on standard input.
field() { sed -n "s/.*\<$1=\([0-9]*\).*/\1/p"; }
hex_in() { python3 -c 'import sys; print(sys.argv[2].encode(sys.argv[1]).hex())' "$@"; }

# standard_tools ARCHIVE: unzip, 7-Zip and Python's zipfile all test it without a complaint.
standard_tools() {
  unzip -tq "$1" >"$work/unzip.log" 2>&1 || fail "unzip -t: $(cat "$work/unzip.log")"
  7z t -tzip -bd "$1" >"$work/7z.log" 2>&1 || fail "7z t: $(cat "$work/7z.log")"
  grep -q '^Everything is Ok' "$work/7z.log" && ! grep -qi 'warning' "$work/7z.log" ||
    fail "7z t: $(cat "$work/7z.log")"
  python3 -c 'import sys, zipfile
bad = zipfile.ZipFile(sys.argv[1]).testzip()
sys.exit(bad and "zipfile testzip: bad entry " + bad)' "$1"
}

case_create_standard_tools() {
  "$cli" create "$work/c.zip" --base "$src" '*'
  standard_tools "$work/c.zip"
  unzip -q "$work/c.zip" -d "$work/c.unzip"
  diff -r "$src" "$work/c.unzip" || fail "unzip extracted other files"
  expect_same_as_reference "$work/c.zip"
}
run_case create.standard_tools case_create_standard_tools

# Every field of a new entry, central and local: version 0x0014 with OEM names and 0x0B14
# without, flags 0 (0x0002 for folders, never the data-descriptor bit 3), method 8 (0 for the
# empty file, folders and --store), attributes, no extra fields and no Zip64 records.
case_create_fields() {
  local variant version method_dat args line
  for variant in oem ansi store; do
    version=0014 method_dat=8 args=()
    if [ $variant = ansi ]; then version=0b14 args=(--no-oem-names); fi
    if [ $variant = store ]; then method_dat=0 args=(--store '*.dat'); fi
    "$cli" create "$work/f.$variant.zip" "${args[@]}" --base "$src" '*'
    fields entries "$work/f.$variant.zip" | cut -f1,3-8,10- | sort >"$work/f.$variant.got"
    for line in "bin.dat 0000 $method_dat 00000020" "empty.txt 0000 0 00000020" \
                "emptydir/ 0002 0 00000010" "sub/ 0002 0 00000010" "sub/deep/ 0002 0 00000010" \
                "sub/deep/note.txt 0000 8 00000020" "text.txt 0000 8 00000020"; do
      set -- $line
      printf '%s\tmade=%s\tneed=%s\tflags=%s\tmethod=%s\tattr=%s\textra=0\tlneed=%s\tlflags=%s\tlmethod=%s\tlextra=0\n' \
        "$1" $version $version "$2" "$3" "$4" $version "$2" "$3"
    done | sort >"$work/f.$variant.want"
    diff "$work/f.$variant.want" "$work/f.$variant.got" || fail "$variant: fields differ"
    [ "$(fields end "$work/f.$variant.zip" | field zip64)" = 0 ] || fail "$variant: Zip64 records"
    standard_tools "$work/f.$variant.zip"
  done
}
run_case create.fields case_create_fields

# Cyrillic names (UTF-8 on POSIX): in code page 866 with OEM names, as the bytes they are with
# --no-oem-names; never with the UTF-8 flag. parcelo-cli reads both back as they were written.
cyrc=$work/cyrc
mkdir -p "$cyrc/src/Папка"
echo "привет" >"$cyrc/src/Привет.txt"
echo "файл" >"$cyrc/src/Папка/Файл.txt"
cyr_names=("Папка/" "Папка/Файл.txt" "Привет.txt")
# name_hexes ENCODING: the stored bytes of cyr_names in ENCODING, sorted.
name_hexes() { local n; for n in "${cyr_names[@]}"; do hex_in "$1" "$n"; done | sort; }
case_create_cyrillic() {
  "$cli" create "$cyrc/oem.zip" --base "$cyrc/src" '*'
  "$cli" create --no-oem-names "$cyrc/ansi.zip" --base "$cyrc/src" '*'
  diff <(name_hexes cp866) <(fields entries "$cyrc/oem.zip" | cut -f2 | sort) ||
    fail "OEM names are not code page 866"
  diff <(name_hexes utf-8) <(fields entries "$cyrc/ansi.zip" | cut -f2 | sort) ||
    fail "--no-oem-names changed the name bytes"
  diff <(printf '%s\n' "${cyr_names[@]}") <("$cli" list "$cyrc/oem.zip" | cut -f7 | sort) ||
    fail "OEM names read back otherwise"
  diff <(printf '%s\n' "${cyr_names[@]}") <("$cli" list --no-oem-names "$cyrc/ansi.zip" | cut -f7 | sort) ||
    fail "ANSI names read back otherwise"
  ! fields entries "$cyrc/oem.zip" "$cyrc/ansi.zip" | grep -v 'flags=000[02]' || fail "a flag bit set"
  standard_tools "$cyrc/oem.zip"
  "$cli" extract "$cyrc/oem.zip" "$cyrc/x"
  diff -r "$cyrc/src" "$cyrc/x" || fail "extracted files differ"
}
run_case create.cyrillic_names case_create_cyrillic

# --add keeps every byte in front of the old directory and appends the new entries.
case_create_add() {
  "$cli" create "$work/add.zip" --base "$src" text.txt
  cp "$work/add.zip" "$work/add.before"
  local dir
  dir=$(fields end "$work/add.zip" | field dir)
  "$cli" create --add "$work/add.zip" --base "$src" bin.dat sub
  cmp -n "$dir" "$work/add.before" "$work/add.zip" || fail "old entries rewritten"
  [ "$(fields end "$work/add.zip" | field entries)" = 5 ] || fail "$("$cli" list "$work/add.zip")"
  fields entries "$work/add.zip" | grep '^text.txt	.*	offset=0	' >/dev/null || fail "text.txt moved"
  standard_tools "$work/add.zip"
}
run_case create.add_appends case_create_add

# A setup program from a 300000-byte stub: the stub byte for byte, the archive behind it with
# every offset (folders' too) moved by the stub's length; unzip, 7-Zip, Python and parcelo-cli
# read and extract it; the archive itself is untouched.
case_sfx() {
  "$cli" create "$work/s.zip" --base "$src" '*'
  cp "$work/s.zip" "$work/s.before"
  "$cli" sfx "$work/prefix.bin" "$work/s.zip" "$work/s.exe"
  cmp "$work/s.zip" "$work/s.before" || fail "the archive changed"
  [ "$(stat -c %s "$work/s.exe")" = $((300000 + $(stat -c %s "$work/s.zip"))) ] || fail "size"
  cmp -n 300000 "$work/prefix.bin" "$work/s.exe" || fail "the stub is not in front"
  paste <(fields entries "$work/s.zip" | cut -f9 | cut -d= -f2) \
        <(fields entries "$work/s.exe" | cut -f9 | cut -d= -f2) |
    awk '$2 != $1 + 300000 { bad = 1 } END { exit bad }' || fail "offsets not moved by 300000"
  [ "$(fields entries "$work/s.exe" | sed -n 1p | cut -f9)" = offset=300000 ] || fail "first offset"
  standard_tools "$work/s.exe"
  unzip -q "$work/s.exe" -d "$work/s.unzip"
  diff -r "$src" "$work/s.unzip" || fail "unzip extracted other files"
  diff <("$cli" list "$work/s.zip") <("$cli" list "$work/s.exe") || fail "listings differ"
  "$cli" test "$work/s.exe" >/dev/null || fail "test failed"
  "$cli" extract "$work/s.exe" "$work/s.x"
  diff -r "$src" "$work/s.x" || fail "parcelo-cli extracted other files"
}
run_case sfx.stub_of_300000_bytes case_sfx

# expect_failure STATUS TEXT COMMAND...: the command ends with STATUS and prints TEXT on
# standard error.
expect_failure() {
  local want=$1 text=$2 status=0; shift 2
  "$@" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = "$want" ] || fail "$*: status $status, not $want: $(cat "$work/err")"
  grep -qF -- "$text" "$work/err" || fail "$*: no '$text' in: $(cat "$work/err")"
}
case_create_sfx_errors() {
  expect_failure 1 'File "nothing.txt" not found - Native error: 00011' \
    "$cli" create "$work/e.zip" --base "$src" text.txt nothing.txt
  [ ! -e "$work/e.zip" ] || fail "a failed create left its archive"
  "$cli" create "$work/e.zip" --base "$src" text.txt
  cp "$work/e.zip" "$work/e.before"
  expect_failure 1 'Native error: 00011' "$cli" create --add "$work/e.zip" --base "$src" nothing.txt
  cmp "$work/e.zip" "$work/e.before" || fail "a failed --add changed the archive"
  expect_failure 1 'Native error: 00005' "$cli" create --level 10 "$work/e2.zip" "$src/text.txt"
  [ ! -e "$work/e2.zip" ] || fail "a bad level made an archive"
  expect_failure 2 'usage:' "$cli" create --level x "$work/e2.zip" "$src/text.txt"
  expect_failure 2 'usage:' "$cli" create "$work/e2.zip"
  expect_failure 2 'usage:' "$cli" sfx "$work/prefix.bin" "$work/e.zip"
  expect_failure 1 "File \"$work/nostub.bin\" not found - Native error: 00018" \
    "$cli" sfx "$work/nostub.bin" "$work/e.zip" "$work/e.exe"
  expect_failure 1 "FileName = '$work/e.zip'. - Native error: 00036" \
    "$cli" sfx "$work/prefix.bin" "$work/e.zip" "$work/e.zip"
  cmp "$work/e.zip" "$work/e.before" || fail "sfx onto the archive changed it"
  "$cli" sfx "$work/prefix.bin" "$work/e.zip" "$work/e.exe"
  expect_failure 1 'Archive already has SFX stub - Native error: 00050' \
    "$cli" sfx "$work/prefix.bin" "$work/e.exe" "$work/e2.exe"
  expect_failure 1 "Cannot open file \"$work/none.zip\"" \
    "$cli" sfx "$work/prefix.bin" "$work/none.zip" "$work/e2.exe"
  [ ! -e "$work/e2.exe" ] || fail "a failed sfx left its output"
}
run_case create_sfx.errors case_create_sfx_errors

# The Windows build under Wine: the same names in code page 866 (OEM) or 1251 (ANSI), and a
# setup program that standard tools and the native build read.
case_create_sfx_wine() {
  local wine=$root/scripts/wine-run.sh w=$cyrc/wine
  winpath() { local p=${1//\//\\}; printf 'Z:%s' "$p"; }
  mkdir -p "$w"
  "$wine" "$win_cli" create "$(winpath "$w/oem.zip")" --base "$(winpath "$cyrc/src")" '*' </dev/null
  "$wine" "$win_cli" create --no-oem-names "$(winpath "$w/ansi.zip")" \
    --base "$(winpath "$cyrc/src")" '*' </dev/null
  diff <(name_hexes cp866) <(fields entries "$w/oem.zip" | cut -f2 | sort) ||
    fail "OEM names are not code page 866 under Wine"
  diff <(name_hexes cp1251) <(fields entries "$w/ansi.zip" | cut -f2 | sort) ||
    fail "ANSI names are not code page 1251 under Wine"
  fields entries "$w/ansi.zip" | grep 'made=0b14	need=0b14' >/dev/null || fail "version with ANSI names"
  standard_tools "$w/oem.zip"
  "$wine" "$win_cli" sfx "$(winpath "$work/prefix.bin")" "$(winpath "$w/oem.zip")" \
    "$(winpath "$w/setup.exe")" </dev/null
  standard_tools "$w/setup.exe"
  diff <("$cli" list "$w/oem.zip") <("$cli" list "$w/setup.exe") || fail "listings differ"
  "$cli" extract "$w/setup.exe" "$w/x"
  diff -r "$cyrc/src" "$w/x" || fail "extracted files differ"
  local status=0
  "$wine" "$win_cli" create "$(winpath "$w/e.zip")" "$(winpath "$w/nothing.txt")" \
    </dev/null >/dev/null 2>"$w/err" || status=$?
  [ "$status" = 1 ] && grep -q 'Native error: 00011' "$w/err" || fail "status $status: $(cat "$w/err")"
}
if [ -f "$win_cli" ]; then
  run_case create_sfx.wine case_create_sfx_wine
else
  skip_case create_sfx.wine "$win_cli is not built"
fi

echo "[==========] $((passed + ${#failed[@]})) tests ran."
echo "[  PASSED  ] $passed tests."
if ((${#failed[@]})); then
  echo "[  FAILED  ] ${#failed[@]} tests, listed below:"
  for f in "${failed[@]}"; do echo "[  FAILED  ] $f"; done
  exit 1
fi
