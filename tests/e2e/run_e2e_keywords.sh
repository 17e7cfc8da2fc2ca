#!/usr/bin/env bash
# run_e2e_keywords.sh BIN_DIR WORK_DIR   (WORK_DIR absolute)
# Tagging with the mouse in the real program under Xvfb: three catalogued
# pictures are listed on the Folders tab and selected, the keyword "Holiday"
# is dragged from "All Keywords" onto them, and "Keywords of File" then shows
# it; the catalog is checked with the command line. Screenshots stay in WORK_DIR.
set -euo pipefail
bin=$1
work=$2
fail() {
  echo "e2e-keywords: $*" >&2
  [ -n "${DISPLAY:-}" ] && import -window root "$work/failure.png" 2>/dev/null || true
  exit 1
}

# shellcheck source=xvfb.sh
. "$(dirname "$0")/xvfb.sh"
start_session "$work"

# Three catalogued pictures and one keyword, made with the command line.
pics=$HOME/Pictures/trip
mkdir -p "$pics"
convert -size 640x480 plasma:blue-yellow "$pics/sea.jpg"
convert -size 480x640 gradient:orange-navy "$pics/dunes.jpg"
convert -size 320x240 gradient:green-white "$pics/park.jpg"
catalog=$XDG_DATA_HOME/tallyframe/DB/
cli() { "$bin/tallyframe-cli" --catalog "$catalog" "$@" >>"$work/cli.log" 2>&1 || fail "tallyframe-cli $*: $(cat "$work/cli.log")"; }
cli catalog create "$catalog" --name Trips
cli add "$pics"
cli keyword add Holiday

"$bin/tallyframe" "$pics" >"$work/program.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true; stop_x' EXIT


question=$(wait_window '^Q8 User Interface')
focus "$question"
# A key sent to the window itself (xdotool --window) can reach the program
# again later, when a pop-up takes the keyboard; a real key press cannot.
key Return
main=$(wait_window '^Q8 - (Database: Trips |Search on Database: Trips |Folder: )')
focus "$main"
sleep 2
shot 01-folder-listed

# The window's layout is fixed here (1280x800 screen, no window manager, the
# window at its first-start size): the Keywords window at the right, the
# folder's thumbnails under the folder tree.
geometry=$(xdotool getwindowgeometry "$main" | awk '/Position/ {print $2} /Geometry/ {print $2}' | tr '\n' ' ')
read -r position size <<<"$geometry"
wx=${position%,*}
wy=${position#*,}
ww=${size%x*}
# View > File List > Full Details, where several rows can be selected; the
# tip that comes with it is closed.
key alt+v
key l
key f
for _ in $(seq 1 25); do
  tip=$(find_window '^(Details|Usage Tip)$')
  if [ -n "$tip" ]; then
    focus "$tip"
    xdotool key --window "$tip" Return 2>/dev/null || true
    key Return
    break
  fi
  sleep 0.3
done
focus "$main"
sleep 0.5
shot 02-details

# Select all three pictures: a click on the first row (under the folder
# tree at its default height and the list's header title), then Ctrl+A.
thumbX=$((wx + 60))
thumbY=$((wy + 409))
xdotool mousemove $thumbX $thumbY click 1
sleep 0.3
key ctrl+a
shot 02-files-selected
# Drag "Holiday", the first row of "All Keywords", onto the selected thumbnail.
keywordX=$((wx + ww - 230))
keywordY=$((wy + 435))
xdotool mousemove $keywordX $keywordY
sleep 0.3
xdotool mousedown 1
sleep 0.2
steps=20
for i in $(seq 1 $steps); do
  xdotool mousemove $((keywordX + (thumbX - keywordX) * i / steps)) $((keywordY + (thumbY - keywordY) * i / steps))
  sleep 0.05
done
sleep 0.3
xdotool mouseup 1
sleep 1
shot 03-keyword-dropped

# "Keywords of File" shows the keyword of the current file; the screenshot
# differs from the one before the drop exactly there.
cp "$work/03-keyword-dropped.png" "$work/keywords-of-file.png"
changed=$(compare -metric AE -extract "250x240+$((wx + ww - 258))+$((wy + 126))" \
  "$work/02-files-selected.png" "$work/03-keyword-dropped.png" null: 2>&1 || true)
[ "${changed%% *}" != "0" ] || fail "Keywords of File did not change after the drop"

kill -TERM $pid
for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "the program did not quit"
wait $pid || fail "the program quit with status $?"
trap stop_x EXIT

found=$("$bin/tallyframe-cli" --catalog "$catalog" search --all Holiday)
echo "$found" >"$work/tagged.txt"
for name in sea.jpg dunes.jpg park.jpg; do
  grep -q "$pics/$name" <<<"$found" || fail "$name did not receive the keyword: $found"
done
echo "e2e-keywords: passed; screenshots in $work"
