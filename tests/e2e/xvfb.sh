# Sourced by the end-to-end scripts. start_xvfb WORK_DIR starts an X server
# of the script's own: Xvfb picks a display number nobody uses (it tries to
# bind each one) and says which once it accepts connections. Sets DISPLAY
# and XVFB_PID; stop_x ends the server.
start_xvfb() {
  local work=$1
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  XVFB_PID=$!
  exec 3>&-
  for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
  export DISPLAY=:$(head -n1 "$work/display")
}
stop_x() { kill "$XVFB_PID" 2>/dev/null || true; }
