# Cyrillic names: OEM 866 in the archive, UTF-8 on POSIX, ANSI 1251 under Wine.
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
