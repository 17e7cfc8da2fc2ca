#!/usr/bin/env bash
# run_e2e_editing2.sh BIN_DIR WORK_DIR   (WORK_DIR absolute)
# A new picture in the real program under Xvfb, through the Image menu and
# the keyboard: a blank 320 x 200 picture, a text written into it, the
# colours brightened and that undone, Save As PNG (the file is there, of
# that size, with the text); then an edit and another new picture: "Save
# Changes?" is asked, and Esc keeps the edited picture and writes nothing.
# Screenshots stay in WORK_DIR.
set -euo pipefail
bin=$1
work=$2
fail() {
  echo "e2e-editing2: $*" >&2
  [ -n "${DISPLAY:-}" ] && import -window root "$work/failure.png" 2>/dev/null || true
  exit 1
}

# shellcheck source=xvfb.sh
. "$(dirname "$0")/xvfb.sh"
start_session "$work"

pics=$HOME/Pictures/new
mkdir -p "$pics"
convert -size 640x400 xc:teal -quality 92 "$pics/harbour.jpg"

open_program -- "$pics/harbour.jpg"
sleep 3
menu() { focus "$main"; key alt+i; key "$1"; sleep 1; }
shot 01-shown

# Image > New Image File...: 320 x 200.
menu w
attributes=$(wait_window '^Image Attributes')
focus "$attributes"
key ctrl+a
xdotool type --delay 50 320
key Tab
key ctrl+a
xdotool type --delay 50 200
key Return
wait_gone "$attributes"
sleep 1
shot 02-new

# Image > Insert Text into Image...: "Hello".
menu x
text=$(wait_window '^Insert Text or Image')
focus "$text"
xdotool type --delay 50 Hello
key Return
wait_gone "$text"
sleep 1
shot 03-text

# Image > Adjust Colours...: the brightness up to its end, then undone.
brighten() {
  menu j
  colours=$(wait_window '^Adjust Colours')
  # The brightness slider has the focus once the dialog is up.
  sleep 1
  focus "$colours"
  key End
  sleep 0.5
  shot 04-colours-dialog
  key Return
  wait_gone "$colours"
  sleep 1
  shot 05-brightened
}
pixels() { convert "$work/$1.png" rgb:- | md5sum; }
brighten
# A key lost to a slow start leaves the picture as it was (and the undo
# below would take the text away): the dialog is opened again.
for _ in 1 2; do
  [ "$(pixels 03-text)" = "$(pixels 05-brightened)" ] || break
  brighten
done
menu u
shot 06-undone

# Image > Save As...: a PNG beside the shown picture.
menu a
saving=$(wait_window '^Please choose a filename')
focus "$saving"
key ctrl+a
xdotool type --delay 30 "$pics/new.png"
key Return
wait_gone "$saving"
sleep 2
shot 07-saved
[ -f "$pics/new.png" ] || fail "no new.png: $(ls "$pics")"
format=$(identify -format '%m %wx%h' "$pics/new.png")
[ "$format" = "PNG 320x200" ] || fail "new.png is $format, not PNG 320x200"
darkest=$(convert "$pics/new.png" -format '%[fx:int(255*minima.intensity)]' info:)
[ "$darkest" -lt 128 ] || fail "no text in new.png (darkest $darkest)"
corner=$(convert "$pics/new.png" -crop 1x1+319+199 -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:)
[ "$corner" = "255,255,255" ] || fail "the corner of new.png is $corner, not white"
saved=$(md5sum <"$pics/new.png")

# An edit, then another new picture: "Save Changes?" is asked; Esc keeps
# the edited picture and writes nothing.
menu n
shot 08-negative
menu w
attributes=$(wait_window '^Image Attributes')
focus "$attributes"
key Return
wait_gone "$attributes"
changes=$(wait_window '^Save Changes\?')
shot 09-save-changes
focus "$changes"
key Escape
wait_gone "$changes"
sleep 1
shot 10-kept
[ "$(md5sum <"$pics/new.png")" = "$saved" ] || fail "new.png was written after Cancel"
[ ! -e "$pics/NewImage.jpg" ] || fail "NewImage.jpg was written"

kill -TERM "$pid"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
wait "$pid" || fail "the program quit with status $?"
[ "$(md5sum <"$pics/new.png")" = "$saved" ] || fail "new.png was written at the end"
trap stop_x EXIT
echo "e2e-editing2: ok, screenshots in $work"
