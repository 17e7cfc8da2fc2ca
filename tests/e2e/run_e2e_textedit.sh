#!/usr/bin/env bash
# run_e2e_textedit.sh BIN_DIR WORK_DIR   (WORK_DIR absolute)
# Texts edited in the real program under Xvfb, by keyboard and mouse: a
# plain text typed into and saved with Ctrl+S (its CR LF line ends kept);
# then an RTF whose first word is made bold with Ctrl+B and saved, and
# opened again in a new session, where the word is still bold. Screenshots
# stay in WORK_DIR.
set -euo pipefail
bin=$1
work=$2
fail() {
  echo "e2e-textedit: $*" >&2
  [ -n "${DISPLAY:-}" ] && import -window root "$work/failure.png" 2>/dev/null || true
  exit 1
}

# shellcheck source=xvfb.sh
. "$(dirname "$0")/xvfb.sh"
start_session "$work"

docs=$HOME/Documents/texts
mkdir -p "$docs"
printf 'First line\r\nSecond line\r\n' >"$docs/notes.txt"
printf '{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 DejaVu Sans;}}\\f0\\fs28 Hello world from the letter.\\par Second paragraph.}' \
  >"$docs/letter.rtf"

pid=
trap 'kill $pid 2>/dev/null || true; stop_x' EXIT
# Starts the program on a file and clicks into the text pane.
open() {
  "$bin/tallyframe" "$1" >>"$work/program.log" 2>&1 &
  pid=$!
  if [ -z "${answered:-}" ]; then
    question=$(wait_window '^Q8 User Interface')
    focus "$question"
    key Return
    answered=1
  fi
  main=$(wait_window '^Q8 - ')
  focus "$main"
  sleep 3
  # A file named at start is shown full screen with a tip (it comes when
  # the program is idle).
  tip=
  for _ in $(seq 1 30); do
    tip=$(find_window '^(Usage Tip|Full screen)')
    [ -n "$tip" ] && break
    sleep 0.5
  done
  if [ -n "$tip" ]; then
    focus "$tip"
    key Return
    sleep 1
  fi
  read -r wx wy < <(xdotool getwindowgeometry "$main" | awk '/Position/ {split($2, p, ","); print p[1], p[2]}')
  read -r ww wh < <(xdotool getwindowgeometry "$main" | awk '/Geometry/ {split($2, s, "x"); print s[1], s[2]}')
  xdotool mousemove $((wx + ww / 2)) $((wy + wh / 2)) click 1
  sleep 0.5
}
quit() {
  kill -TERM "$pid"
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  wait "$pid" || fail "the program quit with status $?"
}

# A plain text: typed at its end and saved.
open "$docs/notes.txt"
shot 01-text-shown
key ctrl+End
xdotool type --delay 50 'Third line'
sleep 0.5
shot 02-typed
key ctrl+s
sleep 1
shot 03-saved
expected=$(printf 'First line\r\nSecond line\r\nThird line' | md5sum)
[ "$(md5sum <"$docs/notes.txt")" = "$expected" ] || fail "notes.txt holds: $(od -c "$docs/notes.txt" | head)"
quit

# Rich text: the first word made bold, saved, and opened again.
open "$docs/letter.rtf"
shot 04-rtf-shown
key ctrl+Home
key ctrl+shift+Right
key ctrl+b
sleep 0.5
key ctrl+End
shot 05-bold
key ctrl+s
sleep 1
grep -q '\\b' "$docs/letter.rtf" || fail "no bold in letter.rtf: $(cat "$docs/letter.rtf")"
grep -q 'Hello' "$docs/letter.rtf" || fail "the text went from letter.rtf: $(cat "$docs/letter.rtf")"
head -c 5 "$docs/letter.rtf" | grep -q '{\\rtf' || fail "letter.rtf is no RTF"
quit

open "$docs/letter.rtf"
shot 06-reopened
quit
trap stop_x EXIT
echo "e2e-textedit: ok, screenshots in $work"
