#!/usr/bin/env bash
# run_e2e_batch.sh BIN_DIR WORK_DIR   (WORK_DIR absolute)
# Batch conversion in the real program under Xvfb: ten pictures of a folder
# chosen in the Folders tab, Image > Batch Conversion... (Ctrl+Shift+B) to
# PNG into another folder, the progress window seen while it works, then
# the output folder shown in the Folders tab. Screenshots stay in WORK_DIR.
set -euo pipefail
bin=$1
work=$2
fail() {
  echo "e2e-batch: $*" >&2
  [ -n "${DISPLAY:-}" ] && import -window root "$work/failure.png" 2>/dev/null || true
  exit 1
}

# shellcheck source=xvfb.sh
. "$(dirname "$0")/xvfb.sh"
start_session "$work"

pics=$HOME/Pictures/trip
out=$HOME/Pictures/converted
mkdir -p "$pics"
# Ten pictures large enough for the progress window to be seen: Debian's
# wallpapers where there are some, else made here.
mapfile -t walls < <(find /usr/share/wallpapers /usr/share/images/desktop-base -type f \
  \( -name '*.jpg' -o -name '*.png' \) -size +200k 2>/dev/null | sort | head -n 10)
for i in $(seq 0 9); do
  name=$(printf '%s/photo%02d.jpg' "$pics" "$i")
  if [ -n "${walls[$i]:-}" ]; then
    convert "${walls[$i]}" -sample 3000x -quality 90 "$name"
  else
    convert -size 3000x2000 "gradient:hsl($((i * 36)),90%,60%)-navy" -quality 90 "$name"
  fi
done

open_program -- "$pics"
focus "$main"
sleep 3
shot 01-folder-listed

# Choose all ten: a click on the first file of the list, then Ctrl+A.
geometry=$(xdotool getwindowgeometry "$main" | awk '/Position/ {print $2} /Geometry/ {print $2}' | tr '\n' ' ')
read -r position size <<<"$geometry"
wx=${position%,*}
wy=${position#*,}
xdotool mousemove $((wx + ${E2E_LIST_X:-60})) $((wy + ${E2E_LIST_Y:-409})) click 1
sleep 0.5
key ctrl+a
shot 02-chosen

# Ctrl+Shift+B: PNG (the format list finds it by its first letter) into
# another folder, typed into "Save to Folder:" (Alt+O).
key ctrl+shift+b
dialog=$(wait_window '^Batch Conversion$')
focus "$dialog"
sleep 0.5
key alt+f
key p
key alt+o
key ctrl+a
xdotool type --delay 20 "$out"
shot 03-dialog
key Return

# The progress window comes while the pictures are converted.
seen=
for _ in $(seq 1 300); do
  count=$(find "$out" -maxdepth 1 -name 'Conv_photo*.png' 2>/dev/null | wc -l)
  if [ -z "$seen" ] && [ "$count" -ge 1 ] && [ "$count" -lt 10 ]; then
    shot 04-progress
    seen=1
  fi
  [ "$count" -ge 10 ] && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended: $(cat "$work/program.log")"
  sleep 0.2
done
[ "$count" -eq 10 ] || fail "$count of 10 pictures converted: $(ls -a "$out" 2>&1)"

# "Processing has been completed!" offers to show the folder: Return (Yes).
for _ in $(seq 1 150); do
  done_box=$(find_window '^Batch Conversion$')
  [ -n "$done_box" ] && break
  sleep 0.2
done
[ -n "$done_box" ] || fail "no completion message"
sleep 1
shot 05-completed
focus "$done_box"
key Return
sleep 2
shot 06-folder-shown

for f in "$out"/Conv_photo*.png; do
  [ "$(identify -format '%m' "$f")" = PNG ] || fail "$f is not a PNG"
done
hidden=$(find "$out" -name '.*' | wc -l)
[ "$hidden" -eq 0 ] || fail "hidden files left in $out"
# The window's title names the folder listed.
title=$(xdotool getwindowname "$main")
case "$title" in
  *converted*) ;;
  *) fail "the Folders tab does not show $out (title: $title)" ;;
esac
echo "e2e-batch: ten pictures converted and their folder shown"
