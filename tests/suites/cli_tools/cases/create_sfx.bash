# Errors of create and sfx, and both under Wine.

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
  expect_failure 1 "Cannot write \"$work/e.zip\": it is the archive it is made from" \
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
