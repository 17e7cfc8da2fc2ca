#!/usr/bin/env bash
# run_e2e_fileinfo_several.sh BIN_DIR WORK_DIR   (WORK_DIR absolute)
# "File Information..." on several files in the real program under Xvfb:
# three catalogued pictures are selected on the Folders tab, Alt+Enter shows
# the "3 Selected Files" page with their total size and folder, a
# description typed on the Database page goes to every entry on OK, and a
# text search of descriptions finds all three afterwards.
# Screenshots stay in WORK_DIR.
set -euo pipefail
bin=$1
work=$2
fail() {
  echo "e2e-fileinfo-several: $*" >&2
  [ -n "${DISPLAY:-}" ] && import -window root "$work/failure.png" 2>/dev/null || true
  exit 1
}

# shellcheck source=xvfb.sh
. "$(dirname "$0")/xvfb.sh"
start_session "$work"

pics=$HOME/Pictures/garden
mkdir -p "$pics"
convert -size 640x480 plasma:green-yellow "$pics/apple.jpg"
convert -size 640x480 plasma:red-orange "$pics/bench.jpg"
convert -size 640x480 gradient:blue-white "$pics/cherry.jpg"
catalog=$XDG_DATA_HOME/tallyframe/DB/
cli() { "$bin/tallyframe-cli" --catalog "$catalog" "$@" >>"$work/cli.log" 2>&1 || fail "tallyframe-cli $*: $(cat "$work/cli.log")"; }
cli catalog create "$catalog" --name Garden
cli add "$pics"

"$bin/tallyframe" "$pics" >"$work/program.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true; stop_x' EXIT

question=$(wait_window '^Q8 User Interface')
focus "$question"
key Return
main=$(wait_window '^Q8 - (Database: Garden |Search on Database: Garden |Folder: )')
focus "$main"
sleep 2
geometry=$(xdotool getwindowgeometry "$main" | awk '/Position/ {print $2}')
wx=${geometry%,*}
wy=${geometry#*,}
# The folder's first picture, under the folder tree at its first-start place,
# then every picture of the list.
xdotool mousemove $((wx + 60)) $((wy + 409)) click 1
sleep 0.5
key ctrl+a
sleep 0.5
shot 01-pictures-selected

key alt+Return
dialog=$(wait_window '^File Information$')
focus "$dialog"
shot 02-selected-files
read -r dx dy < <(xdotool getwindowgeometry "$dialog" | awk '/Position/ {split($2, p, ","); print p[1], p[2]}')
# " Database ": the description box fills the page's lower half.
key ctrl+Tab
xdotool mousemove $((dx + 280)) $((dy + 390)) click 1
sleep 0.3
xdotool type --delay 30 "Garden in spring"
shot 03-description-typed
# Back to the first page, whose grid passes Return on to OK, the default button.
key ctrl+shift+Tab
shot 04-first-page-again
key Return
wait_gone '^File Information$'
focus "$main"
shot 05-after-ok

kill -TERM $pid
for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "the program did not quit"
wait $pid || fail "the program quit with status $?"
trap stop_x EXIT

found=$("$bin/tallyframe-cli" --catalog "$catalog" search --text "in spring" --field description)
echo "$found" >"$work/found.txt"
for name in apple bench cherry; do
  grep -q "$pics/$name.jpg" <<<"$found" || fail "$name.jpg did not get the description typed for all: $found"
done
echo "e2e-fileinfo-several: passed; screenshots in $work"
