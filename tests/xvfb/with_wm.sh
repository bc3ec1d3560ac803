#!/bin/sh
# Runs a command on the X display in DISPLAY under a small window manager, so that the stacking of
# windows, their transient owners and "always on top" behave as on a user's desktop. The manager
# is ended when the command ends; the command's exit status is the script's.
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
  tries=$((tries + 1))
  if [ "$tries" -gt 100 ]; then
    echo "with_wm.sh: the window manager did not start" >&2
    kill "$wm" 2>/dev/null
    exit 1
  fi
  sleep 0.1
done
"$@"
rc=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit "$rc"
