# Shared by the suites that install a setup program under Wine and Xvfb as a user runs it
# (install_e2e.sh, linux_build.sh). Source it after wine_e2e.bash, with `root` and `work` set,
# then name the program with install_target once WINEPREFIX is set. The calling suite runs its GUI
# steps through `gui STEP [ARGS...]`, which starts the suite again as
# `SUITE --session ROOT STEP [ARGS...]` inside a virtual X server; the suite then runs the
# function STEP (with ARGS) and exits.

wine_run=$root/scripts/wine-run.sh

# install_target NAME: the program name the setup program installs, and where its install
# lands: the uninstall key, the Windows folder, the install folder and the moved uninstaller.
install_target() {
  name=$1
  key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\'$name
  windows=$WINEPREFIX/drive_c/windows
  install_dir=$WINEPREFIX/drive_c/Program\ Files/$name
  uninstaller=$windows/unistall$name.exe
}

# shot NAME: a picture of the whole virtual screen.
shot() { import -window root "$work/shot-$1.png"; }
# press KEY: the key pressed on the Wine desktop, as a user would.
press() {
  local desktop
  desktop=$(xdotool search --name 'Wine desktop' 2>/dev/null | head -1)
  [ -n "$desktop" ] && xdotool windowfocus --sync "$desktop" 2>/dev/null
  xdotool key "$1"
  echo "pressed $1" >>"$work/session.log"
}
# wait_for PATH SECONDS: until PATH exists.
wait_for() {
  for _ in $(seq 1 $(($2 * 10))); do [ -e "$1" ] && return 0; sleep 0.1; done
  echo "timed out waiting for $1" >>"$work/session.log"; return 1
}
# wait_gone PID SECONDS: until the process PID (started here) has ended; ends it after that.
wait_gone() {
  for _ in $(seq 1 $(($2 * 10))); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
  echo "process $1 still running; ended" >>"$work/session.log"; kill "$1" 2>/dev/null; return 1
}
# on_desktop PROGRAM: starts a Windows program on the test's Wine desktop; prints its PID.
on_desktop() {
  "$wine_run" explorer /desktop=install,1024x768 "$1" >>"$work/wine.log" 2>&1 &
  echo $!
}
# log_caption TAG: the setup window's caption to the session log as "TAG caption: ...".
log_caption() {
  local window
  window=$(xdotool search --name '^Setup' 2>/dev/null | head -1)
  echo "$1 caption: $([ -n "$window" ] && xdotool getwindowname "$window")" >>"$work/session.log"
}
# install SETUP TAG: runs the setup program and answers it; screenshots TAG-before/-during/-after.
# The setup window's caption goes to the session log (log_caption).
install() {
  local pid
  pid=$(on_desktop "$(winpath "$1")")
  sleep 6
  shot "$2-before"
  log_caption "$2"
  press Return                               # "Установить" is the window's default button
  sleep 0.4
  shot "$2-during"
  wait_for "$uninstaller" 60 && sleep 3      # the pause after the install, then the box
  shot "$2-after"
  press Return                               # the success box's OK; the window closes
  wait_gone "$pid" 30
}

# Everything of an earlier run goes: the install folder, the uninstaller, the group, the key.
clean_install() {
  rm -rf "$install_dir" "$uninstaller"
  find "$WINEPREFIX/drive_c/users" -type d -path "*/Programs/$name" -exec rm -rf {} + 2>/dev/null
  "$wine_run" reg delete "$key" /f >/dev/null 2>&1
  return 0
}
# gui STEP [ARGS...]: a GUI step in a virtual X server of its own, with a fresh wineserver bound
# to it.
gui() {
  /usr/lib/wine/wineserver -k 2>/dev/null; sleep 1
  timeout 300 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --session "$root" "$@"
  /usr/lib/wine/wineserver -k 2>/dev/null; sleep 1
}
# start_group: the Start-menu group of the installed program (empty when there is none).
start_group() { find "$WINEPREFIX/drive_c/users" -type d -path "*/Programs/$name" | head -1; }
