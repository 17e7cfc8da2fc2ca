#!/usr/bin/env bash
# run_e2e_desktop.sh BIN_DIR WORK_DIR   (WORK_DIR absolute)
# A new user's first session with the real program under Xvfb, by keyboard
# as far as a keyboard goes: the first-start question, the add-files wizard
# from the Database menu on a folder of real pictures, the summary at its end,
# Options switching the simplified interface off (the Database menu changes),
# Source Folders pointing a moved folder at its new place, the Folders tab
# on the system's wallpapers as thumbnails and details, and a ZIP archive of
# pictures opened like a folder. A screenshot of
# every step is kept in WORK_DIR; the catalog is checked with the command line.
set -euo pipefail
bin=$1
work=$2
fail() {
  echo "e2e-desktop: $*" >&2
  [ -n "${DISPLAY:-}" ] && import -window root "$work/failure.png" 2>/dev/null || true
  exit 1
}

# shellcheck source=xvfb.sh
. "$(dirname "$0")/xvfb.sh"
start_session "$work"

# Real pictures in the user's Pictures folder, in two sub-folders.
pics=$HOME/Pictures
mkdir -p "$pics/a-beach" "$pics/city"
convert -size 640x480 plasma:blue-yellow "$pics/a-beach/sea.jpg"
convert -size 480x640 gradient:orange-navy "$pics/a-beach/dunes.jpg"
convert -size 800x600 plasma:grey-red "$pics/city/street.png"
convert -size 320x240 gradient:green-white "$pics/city/park.jpg"

"$bin/tallyframe" >"$work/program.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true; stop_x' EXIT


# First start: the interface question; Return takes the simplified interface.
question=$(wait_window '^Q8 User Interface')
focus "$question"
xdotool key --window "$question" Return 2>/dev/null || true
main=$(wait_window '^Q8 - (Database: VKL Default |Search on Database: VKL Default |Folder: )')
focus "$main"
shot 01-main-window
geometry=$(xdotool getwindowgeometry "$main" | grep Geometry | awk '{print $2}')
width=${geometry%x*}
[ "$width" -ge 900 ] || fail "the window shrank after the first-start question: $geometry"

# The Database menu by keyboard, in the simplified interface.
key alt+d
shot 02-database-menu-simple
key Escape

# The wizard: Alt+D opens Database, W its "Add Files to DB Wizard...".
key alt+d
key w
wizard=$(wait_window '^Add Files to DB Wizard')
focus "$wizard"
shot 03-wizard-places
key alt+n                      # the Pictures folder is chosen already: file types
sleep 0.5
key alt+n                      # all supported formats: the folders are found
sleep 1
shot 04-wizard-folders
key alt+n                      # to the last page
key alt+f                      # Finish
# The run's questions come before it starts; they are answered with their default.
for _ in $(seq 1 50); do
  [ -n "$(find_window '^Summary: Add Files to DB Wizard')" ] && break
  box=$(find_window '^Tallyframe Manager$')
  if [ -n "$box" ]; then
    shot 05-question-before-the-run
    xdotool key --window "$box" Return 2>/dev/null || true
  fi
  sleep 0.3
done
summary=$(wait_window '^Summary: Add Files to DB Wizard')
shot 06-summary
focus "$summary"
key Return
wait_gone '^Summary: '
focus "$main"

# Options: the Interface page, "Simplified User Interface" off, OK.
key alt+d
key p
options=$(wait_window '^Options')
focus "$options"
xdotool type --delay 50 Interface
sleep 0.5
shot 07-options-interface
key alt+u
shot 08-options-standard-interface
key Return
wait_gone '^Options'
key alt+d
shot 09-database-menu-standard
key Escape
# The menu grew by the commands the simplified interface hides.
changed=$(compare -metric AE "$work/02-database-menu-simple.png" "$work/09-database-menu-standard.png" null: 2>&1 || true)
[ "${changed%% *}" != "0" ] || fail "the Database menu did not change with the interface"

# Source Folders: the beach folder was moved; point the catalog at its new place.
mv "$pics/a-beach" "$pics/beach-2024"
key alt+d
key s
folders=$(wait_window '^Database Settings and Source Folders')
focus "$folders"
# The first folder in name order, a-beach, is chosen already.
shot 10-source-folders
key alt+l
relocate=$(wait_window '^Relocate Source Folders')
focus "$relocate"
sleep 0.5
# From the folder shown to the new location field; its sub-folders follow.
key Tab
xdotool type --delay 20 "$pics/beach-2024"
shot 11-relocate-dialog
key Return
wait_gone '^Relocate Source Folders'
# "Are you sure you want to relocate the folder ...?": Yes.
box=$(wait_window '^Tallyframe Manager$')
focus "$box"
key alt+y
wait_gone '^Tallyframe Manager$'
sleep 1
shot 12-source-folders-relocated
focus "$folders"
key Escape
wait_gone '^Database Settings and Source Folders'

# The Folders tab on a folder of real pictures: a second start hands the
# folder over, View > File List switches between thumbnails and details.
backgrounds=/usr/share/backgrounds
[ -d "$backgrounds/gnome" ] && backgrounds=$backgrounds/gnome
"$bin/tallyframe" "$backgrounds" >"$work/second-start.log" 2>&1 || fail "the second start failed: $(cat "$work/second-start.log")"
sleep 2
focus "$main"
# A tip comes with the first switch to each presentation; it is closed.
# It comes at the next idle moment, so it is waited for a little.
close_tip() {
  local box=
  for _ in $(seq 1 10); do
    box=$(find_window "$1")
    [ -n "$box" ] && break
    sleep 0.3
  done
  if [ -n "$box" ]; then focus "$box"; key Return; wait_gone "$1"; focus "$main"; fi
}
key alt+v
key l
key t
close_tip '^Thumbnails'
sleep 3
shot 13-folders-thumbnails
key alt+v
key l
key f
close_tip '^Details'
shot 14-folders-details
changed=$(compare -metric AE "$work/13-folders-thumbnails.png" "$work/14-folders-details.png" null: 2>&1 || true)
[ "${changed%% *}" != "0" ] || fail "the file list did not change between thumbnails and details"

# A ZIP archive of real pictures (made with the command line) handed over by
# a second start: the Folders tab lists its members and shows the first.
archive=$work/wallpapers.zip
mapfile -t members < <(find "$backgrounds" -maxdepth 1 -type f \( -name '*.jpg' -o -name '*.png' -o -name '*.webp' \) | sort | head -n 4)
members+=("$pics/beach-2024/sea.jpg" "$pics/city/street.png")
"$bin/tallyframe-cli" zip add "$archive" "${members[@]}" >"$work/zip-add.log" 2>&1 ||
  fail "the archive was not made: $(cat "$work/zip-add.log")"
"$bin/tallyframe" "$archive" >"$work/third-start.log" 2>&1 || fail "the third start failed: $(cat "$work/third-start.log")"
sleep 3
focus "$main"
shot 15-folders-zip
changed=$(compare -metric AE "$work/14-folders-details.png" "$work/15-folders-zip.png" null: 2>&1 || true)
[ "${changed%% *}" != "0" ] || fail "the archive was not listed"
# Its members as thumbnails, read from private copies.
key alt+v
key l
key t
close_tip '^Thumbnails'
sleep 3
shot 16-folders-zip-thumbnails

kill -TERM $pid
for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "the program did not quit"
wait $pid || fail "the program quit with status $?"
trap stop_x EXIT

catalog=$XDG_DATA_HOME/tallyframe/DB/
files=$("$bin/tallyframe-cli" --catalog "$catalog" files)
echo "$files" >"$work/catalog-files.txt"
for name in beach-2024/sea.jpg beach-2024/dunes.jpg city/street.png city/park.jpg; do
  grep -q "$pics/$name" <<<"$files" || fail "$name is not in the catalog as expected: $files"
done
grep -q "a-beach" <<<"$files" && fail "the catalog still points at the old folder"
grep -qi '^SimpleUserInteface=false' "$XDG_CONFIG_HOME/Vexlor/Q8.conf" || fail "the interface choice was not kept"
echo "e2e-desktop: passed; screenshots in $work"
