# Damaged archives: the directory is rebuilt from the local headers (or, behind a stray byte,
# read but taken for damaged). Local headers carry no attributes, so the listing is compared
# on method, sizes, CRC and name; the entries, tests and extracted bytes must all be there,
# and every command warns and ends with status 1.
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
  expect_failure 1 "warning: the archive's central directory" "$cli" list "$work/$1.zip"
  cut -f1-4,7 "$work/out" >"$out/list"
  diff "$out/list.ref" "$out/list" || fail "rebuilt listing differs"
  expect_failure 1 "warning: the archive's central directory" "$cli" test "$work/$1.zip"
  [ "$(grep -c '^OK	' "$work/out")" = "$(wc -l <"$out/list.ref")" ] || fail "not every entry OK"
  expect_failure 1 "warning: the archive's central directory" "$cli" extract "$work/$1.zip" "$out/x"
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
