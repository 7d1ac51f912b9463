# parcelo-cli suite: the shared fixtures and checks of the case files in cases/. Sourced by
# cli_tools.sh after suite.bash, with `root`, `here`, `cli`, `win_cli` and `work` set.

ref() { python3 "$here/reference.py" "$@"; }
mk() { python3 "$here/make_archive.py" "$@"; }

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

# ---- checks of archives written by parcelo-cli create and sfx ----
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

# expect_failure STATUS TEXT COMMAND...: the command ends with STATUS and prints TEXT on
# standard error.
expect_failure() {
  local want=$1 text=$2 status=0; shift 2
  "$@" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = "$want" ] || fail "$*: status $status, not $want: $(cat "$work/err")"
  grep -qF -- "$text" "$work/err" || fail "$*: no '$text' in: $(cat "$work/err")"
}

# ---- files with Cyrillic names (UTF-8 on POSIX) for create and sfx ----
cyrc=$work/cyrc
mkdir -p "$cyrc/src/Папка"
echo "привет" >"$cyrc/src/Привет.txt"
echo "файл" >"$cyrc/src/Папка/Файл.txt"
cyr_names=("Папка/" "Папка/Файл.txt" "Привет.txt")
# name_hexes ENCODING: the stored bytes of cyr_names in ENCODING, sorted.
name_hexes() { local n; for n in "${cyr_names[@]}"; do hex_in "$1" "$n"; done | sort; }
