#!/usr/bin/env bash
# Runs a command with an X display: the caller's when DISPLAY is set, else a private Xvfb.
# Windows GUI tests must share one display per wineserver: Wine's desktop window stays bound to
# the display it first started on, so a second private Xvfb would leave it pointing at a dead one.
if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi
exec xvfb-run -a -s "-screen 0 1024x768x24" "$@"
