# Setup programs written by parcelo-cli sfx.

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
