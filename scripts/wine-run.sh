#!/usr/bin/env bash
# Runs a Windows program under 64-bit Wine with the project's prefix (inside build/win64),
# the Russian locale (ANSI code page 1251, OEM 866) and a persistent wineserver.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$root/build/win64/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine=/usr/lib/wine/wine64

mkdir -p "$WINEPREFIX"
# Boot the prefix once and start the persistent server and Wine's own services away from our
# output: they outlive this call and would otherwise hold the caller's pipes open.
(
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    "$wine" wineboot -i >/dev/null 2>&1 </dev/null 9>&- || true
  fi
  /usr/lib/wine/wineserver -p >/dev/null 2>&1 </dev/null 9>&- || true
  "$wine" cmd /c exit >/dev/null 2>&1 </dev/null 9>&- || true
) 9>"$WINEPREFIX.lock"
exec "$wine" "$@"
