#!/usr/bin/env bash
# run_e2e_fileinfo.sh BIN_DIR WORK_DIR   (WORK_DIR absolute)
# "File Information..." in the real program under Xvfb: a catalogued JPEG
# whose camera fields were written by the exiv2 tool is chosen on the
# Folders tab, Alt+Enter shows its fields, a description typed there is kept
# on OK, and a text search of descriptions finds it. Then every picture of
# the folder is selected: Alt+Enter shows the "3 Selected Files" page, and a
# description typed there goes to all three entries.
# Screenshots stay in WORK_DIR.
set -euo pipefail
bin=$1
work=$2
fail() {
  echo "e2e-fileinfo: $*" >&2
  [ -n "${DISPLAY:-}" ] && import -window root "$work/failure.png" 2>/dev/null || true
  exit 1
}

# shellcheck source=xvfb.sh
. "$(dirname "$0")/xvfb.sh"
start_session "$work"

pics=$HOME/Pictures/harbour
mkdir -p "$pics"
convert -size 640x480 plasma:blue-yellow "$pics/boats.jpg"
exiv2 -M"set Exif.Image.Make Canon" -M"set Exif.Image.Model EOS 5D" \
  -M"set Exif.Photo.DateTimeOriginal 2021:07:04 10:11:12" -M"set Exif.Photo.FNumber 28/10" \
  "$pics/boats.jpg" || fail "exiv2 could not write the camera fields"
# Listed after boats.jpg, so that it stays the folder's first picture.
convert -size 640x480 plasma:red-orange "$pics/pier.jpg"
convert -size 640x480 gradient:blue-white "$pics/sails.jpg"
catalog=$XDG_DATA_HOME/tallyframe/DB/
cli() { "$bin/tallyframe-cli" --catalog "$catalog" "$@" >>"$work/cli.log" 2>&1 || fail "tallyframe-cli $*: $(cat "$work/cli.log")"; }
cli catalog create "$catalog" --name Harbour
cli add "$pics"

open_program '^Q8 - (Database: Harbour |Search on Database: Harbour |Folder: )' -- "$pics"
focus "$main"
sleep 2
geometry=$(xdotool getwindowgeometry "$main" | awk '/Position/ {print $2}')
wx=${geometry%,*}
wy=${geometry#*,}
# The folder's first picture, under the folder tree at its first-start place.
xdotool mousemove $((wx + 60)) $((wy + 409)) click 1
sleep 0.5
shot 01-picture-chosen

key alt+Return
dialog=$(wait_window '^File Information$')
focus "$dialog"
shot 02-file-information
read -r dx dy < <(xdotool getwindowgeometry "$dialog" | awk '/Position/ {split($2, p, ","); print p[1], p[2]}')
# " Database ": the description box fills the page's lower half.
key ctrl+Tab
xdotool mousemove $((dx + 280)) $((dy + 390)) click 1
sleep 0.3
xdotool type --delay 30 "Boats at dawn"
shot 03-description-typed
key ctrl+Tab
shot 04-camera-fields
# The camera grid passes Return on to the dialog: OK, its default button.
key Return
wait_gone '^File Information$'
focus "$main"
shot 05-after-ok

# The description is in the catalog once OK has closed the dialog, while the
# program still runs.
for _ in $(seq 1 50); do
  found=$("$bin/tallyframe-cli" --catalog "$catalog" search --text "at dawn" --field description 2>/dev/null || true)
  grep -q "$pics/boats.jpg" <<<"$found" && break
  sleep 0.2
done
echo "$found" >"$work/found.txt"
grep -q "$pics/boats.jpg" <<<"$found" || fail "the description typed in File Information was not found: $found"

# Every picture of the folder, then their information.
key ctrl+a
sleep 0.5
shot 06-pictures-selected
key alt+Return
dialog=$(wait_window '^File Information$')
focus "$dialog"
shot 07-selected-files
# The dialog opens on the page shown last (the camera page, which the
# several-files dialog lacks): " Database " is chosen by its tab.
xdotool mousemove $((dx + 180)) $((dy + 36)) click 1
sleep 0.3
xdotool mousemove $((dx + 280)) $((dy + 390)) click 1
sleep 0.3
key ctrl+a
xdotool type --delay 30 "Harbour in spring"
shot 08-description-for-all
# Back to the first page, whose grid passes Return on to OK.
key ctrl+shift+Tab
key Return
wait_gone '^File Information$'
focus "$main"
shot 09-after-ok

kill -TERM $pid
for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "the program did not quit"
wait $pid || fail "the program quit with status $?"
trap stop_x EXIT

found=$("$bin/tallyframe-cli" --catalog "$catalog" search --text "in spring" --field description)
echo "$found" >"$work/found-several.txt"
for name in boats pier sails; do
  grep -q "$pics/$name.jpg" <<<"$found" || fail "$name.jpg did not get the description typed for all: $found"
done
"$bin/tallyframe-cli" --catalog "$catalog" info "$pics/boats.jpg" >"$work/info.txt"
grep -q "Camera Model: Canon EOS 5D" "$work/info.txt" || fail "info shows no camera model: $(cat "$work/info.txt")"
echo "e2e-fileinfo: passed; screenshots in $work"
