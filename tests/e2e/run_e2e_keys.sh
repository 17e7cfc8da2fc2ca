#!/usr/bin/env bash
# run_e2e_keys.sh BIN_DIR WORK_DIR   (WORK_DIR absolute)
# The keyboard in the real program under Xvfb, on a folder of the desktop's
# wallpapers: the arrows move through the folder's thumbnails and the viewer
# follows, Enter opens the current file, "+" zooms in, Space goes full screen,
# Right there shows the next picture, Esc comes back. Each step is judged by
# what the screen shows; the screenshots stay in WORK_DIR.
set -euo pipefail
bin=$1
work=$2
fail() {
  echo "e2e-keys: $*" >&2
  [ -n "${DISPLAY:-}" ] && import -window root "$work/failure.png" 2>/dev/null || true
  exit 1
}

# shellcheck source=xvfb.sh
. "$(dirname "$0")/xvfb.sh"
start_session "$work"

pics=$HOME/Pictures/walls
mkdir -p "$pics"
# Five different wallpapers of the desktop's packages; pictures made here
# stand in where those are missing.
mapfile -t walls < <(find /usr/share/wallpapers -path '*/contents/images/1920x1080.*' 2>/dev/null | sort | head -n 5)
for i in 1 2 3 4 5; do
  source=${walls[$((i - 1))]:-}
  if [ -n "$source" ]; then
    cp "$source" "$pics/0$i-wall.${source##*.}"
  else
    convert -size 1920x1080 "plasma:" -seed "$i" "$pics/0$i-wall.jpg"
  fi
done
first=$(find "$pics" -name '01-wall.*' | head -n1)

catalog=$XDG_DATA_HOME/tallyframe/DB/
"$bin/tallyframe-cli" --catalog "$catalog" catalog create "$catalog" --name Keys >"$work/cli.log" 2>&1 ||
  fail "tallyframe-cli: $(cat "$work/cli.log")"

open_program '^Q8 - (Database: Keys |Search on Database: Keys |Folder: )' -- "$first"
focus "$main"
sleep 2

# The layout is fixed here (1280x800 screen, no window manager, the window at
# its first-start size): the folder's thumbnails under the folder tree, the
# viewer in the middle, the tabs above the list.
geometry=$(xdotool getwindowgeometry "$main" | awk '/Position/ {print $2} /Geometry/ {print $2}' | tr '\n' ' ')
read -r position size <<<"$geometry"
wx=${position%,*}
wy=${position#*,}
viewer="300x450+$((wx + 380))+$((wy + 120))"
tabs="300x20+$((wx + 2))+$((wy + 88))"

# crop SHOT REGION: the region of a screenshot, as its own picture.
crop() { convert "$work/$1.png" -crop "$2" +repage "$work/$1-crop.png"; echo "$work/$1-crop.png"; }
# differ A B REGION: how many pixels of the region differ between two shots.
differ() {
  local a b
  a=$(crop "$1" "$3")
  b=$(crop "$2" "$3")
  compare -metric AE "$a" "$b" null: 2>&1 | awk '{print int($1)}' || true
}
settle_shot() {
  sleep 1.5
  shot "$1"
}

# A click chooses the first thumbnail; the arrows move from there.
xdotool mousemove $((wx + 100)) $((wy + 460)) click 1
settle_shot 01-first
key Down
settle_shot 02-down
[ "$(differ 01-first 02-down "$viewer")" -gt 1000 ] || fail "Down did not show the next picture"
key Down
settle_shot 03-down-again
[ "$(differ 02-down 03-down-again "$viewer")" -gt 1000 ] || fail "a second Down did not show the third picture"
key Up
settle_shot 04-up
[ "$(differ 02-down 04-up "$viewer")" -lt 1000 ] || fail "Up did not come back to the second picture"

# Enter opens the current file (a picture is shown as it is); the program stays.
key Return
settle_shot 05-enter
kill -0 "$pid" 2>/dev/null || fail "the program ended on Enter: $(cat "$work/program.log")"
focus "$main"

# "+" on the keypad zooms in: the picture is drawn larger.
key KP_Add
settle_shot 06-zoomed
[ "$(differ 05-enter 06-zoomed "$viewer")" -gt 1000 ] || fail "+ did not zoom the picture"

# Space: full screen, the tabs give way to the picture; its usage tip is closed.
key space
sleep 1
for _ in $(seq 1 25); do
  tip=$(find_window '^Full screen')
  if [ -n "$tip" ]; then
    shot 07-full-screen-tip
    focus "$tip"
    xdotool key --window "$tip" Return 2>/dev/null || true
    key Return
    break
  fi
  sleep 0.2
done
focus "$main"
settle_shot 08-full-screen
[ "$(differ 06-zoomed 08-full-screen "$tabs")" -gt 500 ] || fail "Space did not show the picture full screen"
key Right
settle_shot 09-full-screen-next
[ "$(differ 08-full-screen 09-full-screen-next "$viewer")" -gt 1000 ] || fail "Right in full screen did not show the next picture"

# Esc: back to the window as it was, tabs and all.
key Escape
settle_shot 10-back
[ "$(differ 06-zoomed 10-back "$tabs")" -lt 200 ] || fail "Esc did not bring the window back"
kill -0 "$pid" 2>/dev/null || fail "the program ended: $(cat "$work/program.log")"
echo "e2e-keys: arrows, Enter, +, full screen and back as expected; screenshots in $work"
