#!/usr/bin/env bash
# Checks that the Debian packages a task needs are installed, and installs the missing ones
# (that alone needs root). Quiet when all is there.
# Usage: deps.sh [build|native|all]
#   build   the main job (scripts/build.sh): compilers, zlib, packaging; no Wine, no test tools
#   native  build plus the unit tests and the format check (scripts/test.sh native)
#   all     everything scripts/test.sh runs, Wine and the virtual X server included (default)
set -euo pipefail
mode=${1:-all}

build=(cmake make g++ zlib1g-dev g++-mingw-w64-i686-posix libz-mingw-w64-dev help2man dpkg-dev)
native=("${build[@]}" python3 libgtest-dev googletest clang-format)
all=("${native[@]}"
  g++-mingw-w64-x86-64-posix wine64 fonts-wine xvfb xauth x11-utils xdotool imagemagick locales
  clang libclang-rt-14-dev zip unzip p7zip-full osslsigncode openssl)
case $mode in
  build) packages=("${build[@]}") ;;
  native) packages=("${native[@]}") ;;
  all) packages=("${all[@]}") ;;
  *) echo "usage: deps.sh [build|native|all]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Wine needs the Russian locale to see code pages 1251 and 866 and to keep non-ASCII arguments.
need_locale=0
if [ "$mode" = all ] && ! locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$'; then need_locale=1; fi
((${#missing[@]} || need_locale)) || exit 0

if (($(id -u) != 0)); then
  ((${#missing[@]})) && echo "missing packages: ${missing[*]}" >&2
  ((need_locale)) && echo "missing locale: ru_RU.UTF-8" >&2
  echo "install them as root: bash scripts/deps.sh $mode" >&2
  exit 1
fi
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
if ((need_locale)); then
  sed -i 's/^# *\(ru_RU.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^ru_RU.UTF-8 UTF-8' /etc/locale.gen || echo 'ru_RU.UTF-8 UTF-8' >>/etc/locale.gen
  locale-gen >/dev/null
fi
