#!/usr/bin/env bash
# run_e2e_viewer.sh BIN_DIR WORK_DIR   (WORK_DIR absolute)
# The viewer of the real program under Xvfb: a JPEG, a GIF animation, a text
# file and a picture inside a ZIP archive are handed to the running window one
# after another (as a second start does) and each is shown; the animation is
# seen to move. Screenshots stay in WORK_DIR.
set -euo pipefail
bin=$1
work=$2
fail() {
  echo "e2e-viewer: $*" >&2
  [ -n "${DISPLAY:-}" ] && import -window root "$work/failure.png" 2>/dev/null || true
  exit 1
}

# shellcheck source=xvfb.sh
. "$(dirname "$0")/xvfb.sh"
start_session "$work"

files=$HOME/Pictures/viewer
mkdir -p "$files"
convert -size 1600x1200 plasma:orange-purple -seed 7 "$files/sunset.jpg"
convert -delay 40 -size 320x240 xc:crimson xc:gold xc:teal -loop 0 "$files/blink.gif"
printf '<b>Packing list</b>\n- towels\n- sun cream & hats\n' >"$files/list.txt"
convert -size 800x600 gradient:skyblue-navy "$work/inside.png"
python3 - "$files/trip.zip" "$work/inside.png" <<'EOF'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.write(sys.argv[2], "inside.png")
EOF

catalog=$XDG_DATA_HOME/tallyframe/DB/
"$bin/tallyframe-cli" --catalog "$catalog" catalog create "$catalog" --name Viewer >"$work/cli.log" 2>&1 ||
  fail "tallyframe-cli: $(cat "$work/cli.log")"

open_program '^Q8 - (Database: Viewer |Search on Database: Viewer |Folder: )' -- "$files/sunset.jpg"
# Closes the usage tips that come up (one comes with the first animation;
# the folder's first file, an animation, may bring it at once). A box left
# up would make the window drop the files handed to it.
close_boxes() {
  for _ in $(seq 1 10); do
    box=
    for title in 'Animated picture' 'Multi-page picture' 'Usage Tip'; do
      [ -z "$box" ] && box=$(find_window "^$title")
    done
    [ -z "$box" ] && return 0
    focus "$box"
    xdotool key --window "$box" Return 2>/dev/null || true
    key Return
    sleep 0.5
  done
}

sleep 2
close_boxes
focus "$main"
shot 01-jpeg

# Hands a file to the running window, as a second start does.
hand() {
  timeout 20 "$bin/tallyframe" "$1" >>"$work/second.log" 2>&1 || fail "second start with $1 did not end cleanly"
  sleep 3
  kill -0 "$pid" 2>/dev/null || fail "the program ended: $(cat "$work/program.log")"
}
hand "$files/blink.gif"
close_boxes
focus "$main"
shot 02-gif
# The animation moves: within a few screenshots of it, one differs.
moved=
for n in 1 2 3 4; do
  sleep 0.15
  shot "03-gif-$n"
  if ! compare -metric AE "$work/02-gif.png" "$work/03-gif-$n.png" null: 2>/dev/null; then
    moved=yes
    break
  fi
done
[ -n "$moved" ] || fail "the GIF did not animate"

hand "$files/list.txt"
focus "$main"
shot 04-text

hand "$files/trip.zip"
focus "$main"
shot 05-zip-member

kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
echo "e2e-viewer: ok, screenshots in $work"
