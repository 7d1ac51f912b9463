# Shared by the suites that drive Windows programs under Wine and Xvfb (builder_e2e.sh,
# setup_build.sh): the suite runner (suite.bash: check, finish, ...) and the Wine helpers.
# Source it after setting `suite` (the verdicts' prefix) and `root`. Kept out of
# tests/suites/*.sh so that the test run does not take it for a suite.

source "$root/tests/suites/lib/suite.bash"

# winpath PATH: the Windows name of a Linux path on Wine's drive Z:.
winpath() { echo "Z:$(echo "$1" | tr / '\\')"; }

# link_wine_fonts: Wine's own fonts (Tahoma, and Marlett for the caption buttons) in the
# shared prefix when it lacks them.
link_wine_fonts() {
  local prefix_fonts=$root/build/win64/wineprefix/drive_c/windows/Fonts font
  if [ -d /usr/share/wine/fonts ] && [ -d "$prefix_fonts" ]; then
    for font in tahoma.ttf tahomabd.ttf marlett.ttf; do
      [ -e "$prefix_fonts/$font" ] || ln -s "/usr/share/wine/fonts/$font" "$prefix_fonts/$font" 2>/dev/null
    done
  fi
}

# press_keys FILE: real key events on the Wine desktop, as a user's: each line of FILE is an
# xdotool command ("key Tab", "key shift+Tab", "type Demo").
press_keys() {
  local desktop line
  desktop=$(xdotool search --name 'Wine desktop' 2>/dev/null | head -1)
  [ -n "$desktop" ] && xdotool windowfocus --sync "$desktop" 2>/dev/null
  while read -r line; do
    case $line in
      type\ *) xdotool type -- "${line#type }" ;;
      # shellcheck disable=SC2086  # the line is the command's words
      ?*) xdotool $line ;;
    esac
    sleep 0.2
  done <"$1"
}

# desktop_session WORK SHOTS DESKTOP DRIVER ARGS...: inside the virtual X server, runs the
# Windows program DRIVER with ARGS on its own Wine desktop DESKTOP. Each screenshot request
# WORK/shot-NAME.request is answered with a picture of the whole screen, SHOTS-NAME.png,
# and WORK/shot-NAME.done; each key request WORK/keys-NAME.request with its keys pressed
# (press_keys) and WORK/keys-NAME.done. Ends when WORK/driver.log has a DONE or FAIL line
# (or after about five minutes); Wine's output goes to WORK/wine.log.
desktop_session() {
  local work=$1 shots=$2 desktop=$3; shift 3
  "$root/scripts/wine-run.sh" explorer /desktop="$desktop",1024x768 "$@" >"$work/wine.log" 2>&1 &
  local wine_pid=$! request name
  for _ in $(seq 1 3000); do
    for request in "$work"/shot-*.request; do
      [ -e "$request" ] || continue
      name=${request##*/shot-}; name=${name%.request}
      import -window root "$shots-$name.png"
      rm -f "$request"; touch "$work/shot-$name.done"
    done
    for request in "$work"/keys-*.request; do
      [ -e "$request" ] || continue
      press_keys "$request"
      rm -f "$request"; touch "${request%.request}.done"
    done
    if grep -qE '^(DONE|FAIL)' "$work/driver.log" 2>/dev/null; then break; fi
    sleep 0.1
  done
  sleep 1
  kill "$wine_pid" 2>/dev/null
  wait "$wine_pid" 2>/dev/null
  return 0
}
