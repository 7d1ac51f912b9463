# What the commands say when the user named the wrong thing: the message says what it is and
# nothing else follows it.

case_messages() {
  local m=$work/messages
  mkdir -p "$m/folder"
  echo "text" >"$m/a.txt"
  echo "MZ stand-in stub" >"$m/stub.pcls"
  echo "uninstaller" >"$m/un.dll"
  printf 'Demo\r\n1\r\n\r\n\r\n\r\n\r\nDesc\r\n%s\r\n' "$m/a.txt" >"$m/good.pcl"
  printf 'Demo\r\n1\r\n\r\n\r\n\r\n\r\nDesc\r\n%s\r\n' "$m/folder" >"$m/folder.pcl"
  printf 'Demo\r\n1\r\n\r\n\r\n\r\n\r\nDesc\r\n/dev/null\r\n' >"$m/device.pcl"
  # A program given as the profile: binary bytes, among them lines like "C:\x".
  { printf 'MZ\0\0\r\nC:\\x\r\n'; head -c 512 /dev/urandom; } >"$m/binary.pcl"
  "$cli" create "$m/x.zip" "$m/a.txt"
  cp "$m/x.zip" "$m/x.before"
  local ok="--stub $m/stub.pcls --uninstaller $m/un.dll --out $m/s.exe"
  # Each line: the arguments, "|", what the message says ($m stands for the folder).
  local args text status
  while IFS='|' read -r args text; do
    args=${args//\$m/$m} text=${text//\$m/$m}
    status=0
    # shellcheck disable=SC2086
    "$cli" $args >"$work/out" 2>"$work/err" || status=$?
    [ "$status" = 1 ] || fail "'$args': status $status: $(cat "$work/err")"
    [ "$(tr -d '\r' <"$work/err")" = "$text" ] || fail "'$args' said: $(cat "$work/err")"
  done <<EOF_CASES
build $m/folder.pcl $ok|Создание дистрибутива не возможно, так как "$m/folder" - папка, а не файл! Укажите в списке файлы этой папки.
build $m/device.pcl $ok|Создание дистрибутива не возможно, так как "/dev/null" - устройство, канал или сокет, а не обычный файл!
build $m/binary.pcl $ok|Profile "$m/binary.pcl" is not a text profile (a saved .pcl file)
build $m/good.pcl --stub $m/stub.pcls --uninstaller $m/none.dll --out $m/s.exe|Uninstaller: Cannot open file "$m/none.dll". No such file or directory
create $m/x.zip $m/x.zip|Cannot add "$m/x.zip": it is the archive being written
create $m/new.zip $m/new.zip|Cannot add "$m/new.zip": it is the archive being written
sfx $m/stub.pcls $m/x.zip $m/stub.pcls|Cannot write "$m/stub.pcls": it is the stub it is made from; give the output another name
sfx $m/stub.pcls $m/x.zip $m/x.zip|Cannot write "$m/x.zip": it is the archive it is made from; give the output another name
EOF_CASES
  cmp "$m/x.zip" "$m/x.before" || fail "a refused command changed the archive"
  [ ! -e "$m/new.zip" ] && [ ! -e "$m/s.exe" ] || fail "a refused command left a file"
  # A stub named with its extension is that file beside parcelo-cli, not NAME.pcls.pcls.
  local status=0
  "$cli" build "$m/good.pcl" --stub no-such-stub.pcls --uninstaller "$m/un.dll" \
    --out "$m/s.exe" 2>"$work/err" || status=$?
  grep -qF 'no-such-stub.pcls"' "$work/err" && ! grep -qF '.pcls.pcls' "$work/err" ||
    fail "--stub NAME.pcls: $(cat "$work/err")"
}
run_case messages.wrong_things_named case_messages

# A file whose size the system gives as 0 although it has content is refused, not stored empty.
case_unknown_size() {
  local status=0
  "$cli" create "$work/proc.zip" /proc/self/status 2>"$work/err" || status=$?
  [ "$status" = 1 ] || fail "status $status"
  grep -qF 'Cannot add "/proc/self/status": the system gives its size as 0, yet it has content' \
    "$work/err" || fail "said: $(cat "$work/err")"
  [ ! -e "$work/proc.zip" ] || fail "an archive was left"
  # Empty files stay welcome.
  : >"$work/empty.txt"
  "$cli" create "$work/empty.zip" "$work/empty.txt"
}
run_case messages.size_unknown_to_the_system case_unknown_size

# A full disk: said first, the engine's words and code after it, and no archive left behind.
case_full_disk() {
  local full=$work/full status=0
  mkdir -p "$full"
  mount -t tmpfs -o size=256k tmpfs "$full" || fail "no tmpfs"
  head -c 1000000 /dev/urandom >"$work/big.bin"
  "$cli" create "$full/big.zip" "$work/big.bin" >"$work/out" 2>"$work/err" || status=$?
  local left; left=$(ls -A "$full")
  umount "$full"
  [ "$status" = 1 ] || fail "status $status"
  grep -qF "No space left on device: Invalid compressed size, rfs.size = 1000000" "$work/out" ||
    fail "said: $(cat "$work/out" "$work/err")"
  grep -qF "Native error: 00034" "$work/out" || fail "no native code: $(cat "$work/out")"
  [ -z "$left" ] || fail "left on the full disk: $left"
}
if [ "$(id -u)" = 0 ]; then
  run_case messages.full_disk case_full_disk
else
  skip_case messages.full_disk "mounting a small tmpfs needs root"
fi
