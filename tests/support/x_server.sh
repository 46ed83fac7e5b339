# SPDX-License-Identifier: MIT
# Shell helpers of the tests that run the real program under a private X server.
# Sourced; the script defines `work` (a scratch directory) and `fail` first, and keeps
# the server's process id in `xpid`.

# Starts a private Xvfb (stopping the one before, if any) and points DISPLAY at it; its
# screen is 800 x 600 unless $1 gives another size, such as 1920x1200.
# -noreset: when its last client leaves, a server would reset itself and drop the
# connections still in their opening handshake, the program's among them.
start_x() {
  if [ -n "${xpid:-}" ]; then kill "$xpid" 2>/dev/null; wait "$xpid" 2>/dev/null; fi
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 "${1:-800x600}x24" -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
  xpid=$!
  for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(cat "$work/display")"
}

# Starts a window manager (openbox) on the server and waits until it has taken the
# screen; its process id goes to `wmpid`.
start_window_manager() {
  openbox >/dev/null 2>&1 &
  wmpid=$!
  eventually wm_running || fail "the window manager did not start"
}
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id #'; }

# Runs its arguments every 0.05 s until they succeed, for up to 20 s: every wait for
# the program polls for what it waits for, as on a loaded machine the program may take
# its time and a fixed pause would sometimes be short.
eventually() {
  for _ in $(seq 400); do "$@" && return 0; sleep 0.05; done
  return 1
}

# Waits up to $1 seconds for the program started as $gpid to end and checks its exit
# code is $2.
expect_exit() {
  for _ in $(seq $(($1 * 20))); do kill -0 "$gpid" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$gpid" 2>/dev/null && fail "still running after $1 s"
  wait "$gpid"
  local code=$?
  gpid=""
  [ "$code" -eq "$2" ] || fail "exit code $code, expected $2"
}

# Waits for the window of the program started as $gpid and sets `wid`; fails when the
# program ends first or no window appears within 20 s.
await_window() {
  wid=""
  for _ in $(seq 400); do
    wid=$(xdotool search --name '^QUADRON$' 2>/dev/null | head -n 1)
    [ -n "$wid" ] && return 0
    kill -0 "$gpid" 2>/dev/null || { wait "$gpid"; fail "the program ended with code $? before its window appeared"; }
    sleep 0.05
  done
  fail "no window appeared on $DISPLAY"
}
