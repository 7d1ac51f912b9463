#!/usr/bin/env bash
# parcelo-cli against archives made at test time by real tools: Info-ZIP zip, 7-Zip and
# Python's zipfile, each also behind an executable-like prefix with and without adjusted
# offsets; damaged archives; names that try to leave the destination; a signed setup
# program; and the Windows build under Wine with Cyrillic names.
# Python's zipfile is the reference for names, sizes, CRCs and extracted bytes.
# Usage: cli_tools.sh ROOT (the native binaries in ROOT/build/native, Windows in ROOT/build/win64).
# Prints GoogleTest-style lines; exit status 1 when a case failed.
set -uo pipefail
root=${1:?usage: cli_tools.sh ROOT}
here=$root/tests/suites/cli_tools
cli=$root/build/native/tools/parcelo-cli
win_cli=$root/build/win64/tools/parcelo-cli.exe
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

echo "[==========] $((passed + ${#failed[@]})) tests ran."
echo "[  PASSED  ] $passed tests."
if ((${#failed[@]})); then
  echo "[  FAILED  ] ${#failed[@]} tests, listed below:"
  for f in "${failed[@]}"; do echo "[  FAILED  ] $f"; done
  exit 1
fi
