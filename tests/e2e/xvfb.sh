# Sourced by the end-to-end scripts: an X server and a fresh home of the
# script's own, and the small xdotool steps the scripts share. The scripts
# define fail (with their own prefix), and set pid and work, before they use
# the window steps.

# start_xvfb WORK_DIR: Xvfb picks a display number nobody uses (it tries to
# bind each one) and says which once it accepts connections. Sets DISPLAY
# and XVFB_PID; stop_x ends the server. The server never resets when its
# last client leaves, so a program started right after another one quit
# finds it there.
start_xvfb() {
  local work=$1
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  XVFB_PID=$!
  exec 3>&-
  for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
  export DISPLAY=:$(head -n1 "$work/display")
}
stop_x() { kill "$XVFB_PID" 2>/dev/null || true; }

# start_session WORK_DIR: an empty WORK_DIR with a home, XDG folders and a
# temporary folder in it, and an X server that stops when the script ends.
start_session() {
  local work=$1
  rm -rf "$work"
  mkdir -p "$work/home/runtime" "$work/tmp"
  chmod 700 "$work/home/runtime"
  start_xvfb "$work"
  trap stop_x EXIT
  export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
  export XDG_CACHE_HOME=$work/home/.cache XDG_STATE_HOME=$work/home/.local/state
  export XDG_RUNTIME_DIR=$work/home/runtime TMPDIR=$work/tmp
  unset QT_QPA_PLATFORM
}

find_window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true; }
# Waits up to 30 s for a window whose title matches; echoes its id.
wait_window() {
  local id=
  for _ in $(seq 1 150); do
    id=$(find_window "$1")
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$pid" 2>/dev/null || fail "the program ended early: $(cat "$work/program.log")"
    sleep 0.2
  done
  fail "no window '$1' appeared"
}
wait_gone() {
  for _ in $(seq 1 150); do
    [ -z "$(find_window "$1")" ] && return 0
    sleep 0.2
  done
  fail "window '$1' did not close"
}
key() { xdotool key --clearmodifiers "$@"; sleep 0.3; }
# No window manager runs here: the keyboard goes where the input focus is put.
focus() { xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1" || true; sleep 0.2; }
shot() { sleep 0.5; import -window root "$work/$1.png" || fail "no screenshot $1"; }

# open_program [TITLE] -- ARGS...: starts the program with ARGS (its output in
# program.log; stopped with the session), answers the first start's interface
# question with Return (the simplified interface) and waits for the main
# window whose title matches TITLE (any main window by default). Sets pid and
# main.
open_program() {
  local title='^Q8 - '
  if [ "$1" != -- ]; then title=$1; shift; fi
  shift
  "$bin/tallyframe" "$@" >"$work/program.log" 2>&1 &
  pid=$!
  trap 'kill $pid 2>/dev/null || true; stop_x' EXIT
  local question
  question=$(wait_window '^Q8 User Interface')
  focus "$question"
  key Return
  main=$(wait_window "$title")
}
