#!/usr/bin/env bash
# run_e2e_watch.sh BIN_DIR WORK_DIR   (WORK_DIR absolute)
# A watched folder in the real program under Xvfb: the folder is chosen in
# "Watch Folder..." (File menu, by keys), then a script writes pictures into
# it, one slowly in three steps and one moved in from elsewhere; each appears
# in the viewer once complete. A picture is told by its colour on the screen.
# Screenshots stay in WORK_DIR.
set -euo pipefail
bin=$1
work=$2
fail() {
  echo "e2e-watch: $*" >&2
  [ -n "${DISPLAY:-}" ] && import -window root "$work/failure.png" 2>/dev/null || true
  exit 1
}

# shellcheck source=xvfb.sh
. "$(dirname "$0")/xvfb.sh"
start_session "$work"

watched=$HOME/Pictures/incoming
elsewhere=$HOME/elsewhere
mkdir -p "$watched" "$elsewhere"
convert -size 640x480 xc:'#808080' "$watched/grey.png"

catalog=$XDG_DATA_HOME/tallyframe/DB/
"$bin/tallyframe-cli" --catalog "$catalog" catalog create "$catalog" --name Watch >"$work/cli.log" 2>&1 ||
  fail "tallyframe-cli: $(cat "$work/cli.log")"

"$bin/tallyframe" "$watched/grey.png" >"$work/program.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true; stop_x' EXIT

# The standard interface: the simplified one hides "Watch Folder...".
question=$(wait_window '^Q8 User Interface')
focus "$question"
key Down
key Return
main=$(wait_window '^Q8 - (Database: Watch |Search on Database: Watch |Folder: )')
sleep 2
focus "$main"
shot 01-before

# File > Watch Folder...: check the box, type the folder, OK.
key alt+f
key h
dialog=$(wait_window '^Watch Folder$')
focus "$dialog"
key space
key Tab
key ctrl+a
xdotool type --delay 20 "$watched"
sleep 0.3
shot 02-dialog
key Return
wait_gone '^Watch Folder$'
focus "$main"

# The share of the screen in one colour (0..1).
share() { convert "$work/$1.png" -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:mean]' info:; }
shown() {
  local name=$1 colour=$2
  for n in 1 2 3 4 5 6 7 8 9 10; do
    shot "$name"
    awk -v s="$(share "$name" "$colour")" 'BEGIN { exit !(s > 0.05) }' && return 0
    sleep 0.5
  done
  fail "$name: the new picture ($colour) did not appear in the viewer"
}
not_shown() {
  shot "$1"
  awk -v s="$(share "$1" "$2")" 'BEGIN { exit !(s <= 0.01) }' || fail "$1: a picture ($2) was shown too early"
}

# A red picture written slowly: nothing is shown until the last step.
convert -size 640x480 xc:'#ff0000' "$work/red.png"
size=$(stat -c %s "$work/red.png")
third=$(((size + 2) / 3))
exec 4>"$watched/red.png"
head -c "$third" "$work/red.png" >&4
sleep 1
not_shown 03-red-first-step '#ff0000'
tail -c +"$((third + 1))" "$work/red.png" | head -c "$third" >&4
sleep 1
tail -c +"$((2 * third + 1))" "$work/red.png" >&4
exec 4>&-
shown 04-red '#ff0000'

# A blue picture moved in from another folder.
convert -size 640x480 xc:'#0000ff' "$elsewhere/blue.png"
mv "$elsewhere/blue.png" "$watched/blue.png"
shown 05-blue '#0000ff'

# A green one copied in.
convert -size 640x480 xc:'#00ff00' "$work/green.png"
cp "$work/green.png" "$watched/green.png"
shown 06-green '#00ff00'

kill -0 "$pid" 2>/dev/null || fail "the program ended: $(cat "$work/program.log")"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
echo "e2e-watch: ok, screenshots in $work"
