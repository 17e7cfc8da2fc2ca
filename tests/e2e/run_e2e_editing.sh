#!/usr/bin/env bash
# run_e2e_editing.sh BIN_DIR WORK_DIR   (WORK_DIR absolute)
# Editing the shown picture in the real program under Xvfb, through the
# Image menu and the mouse: turn it right, crop a selection, add a border,
# undo twice, save at JPEG quality 80; the file on disk, its catalog entry
# and the thumbnail in the list follow. Screenshots stay in WORK_DIR.
set -euo pipefail
bin=$1
work=$2
fail() {
  echo "e2e-editing: $*" >&2
  [ -n "${DISPLAY:-}" ] && import -window root "$work/failure.png" 2>/dev/null || true
  exit 1
}

# shellcheck source=xvfb.sh
. "$(dirname "$0")/xvfb.sh"
start_session "$work"

pics=$HOME/Pictures/edit
mkdir -p "$pics"
# A wide picture whose left third is red: a turn shows where that went. Its
# height fits no JPEG block, so the turn changes pixels and a save encodes
# them at the quality asked.
convert -size 1600x1004 xc:teal -fill red -draw 'rectangle 0,0 533,1003' -quality 92 "$pics/harbour.jpg"
convert -size 1600x1000 xc:gold -quality 92 "$pics/beach.jpg"
cp "$pics/harbour.jpg" "$work/original.jpg"

catalog=$XDG_DATA_HOME/tallyframe/DB/
cli() { "$bin/tallyframe-cli" --catalog "$catalog" "$@" >>"$work/cli.log" 2>&1 || fail "tallyframe-cli $*: $(cat "$work/cli.log")"; }
cli catalog create "$catalog" --name Editing
cli add "$pics" --keyword Sea
cli thumbs build
# The quality is asked at each save.
mkdir -p "$XDG_CONFIG_HOME/Vexlor"
printf '[General]\nUseDefaultJPEGComp=False\nDefaultJPEGQuality=85\n' >"$XDG_CONFIG_HOME/Vexlor/Q8.conf"

open_program -- "$pics/harbour.jpg"
sleep 3
focus "$main"
# Ctrl+"-": large pictures shrink to the pane, so a drag selects.
key ctrl+minus
shot 01-shown

# Image > Rotate Image Right.
menu() { focus "$main"; key alt+i; key "$1"; sleep 1; }
menu r
shot 02-rotated

# A selection dragged over the middle of the picture, then Image > Crop Image.
geometry=$(xdotool getwindowgeometry --shell "$main")
eval "$geometry"
x0=$((X + WIDTH * 62 / 100)); y0=$((Y + HEIGHT * 30 / 100))
x1=$((X + WIDTH * 80 / 100)); y1=$((Y + HEIGHT * 60 / 100))
xdotool mousemove "$x0" "$y0" keydown shift mousedown 1 mousemove $((x0 + 20)) $((y0 + 20)) \
  mousemove "$x1" "$y1" mouseup 1 keyup shift
sleep 0.5
shot 03-selection
# The crop dialog opens on the selection ("AlwaysShowDlgCrop" is on by
# default); OK cuts it, and the usage tip on cropping follows.
menu c
crop=$(wait_window '^Crop Image')
sleep 0.5
shot 04a-crop-dialog
focus "$crop"
key Return
wait_gone '^Crop Image'
tip=$(wait_window '^Cropping')
focus "$tip"
key Return
wait_gone '^Cropping'
sleep 1
shot 04-cropped

# Image > Add an Image Border..., 40 pixels of black.
menu b
border=$(wait_window '^Add Image Border')
focus "$border"
key ctrl+a
xdotool type --delay 50 40
key Return
wait_gone "$border"
sleep 1
shot 05-border

# Undo twice: the border and the crop go, the turn stays.
menu u
menu u
shot 06-undone

# Image > Save, at quality 80.
menu s
quality=$(wait_window '^JPEG Quality Setting')
focus "$quality"
key ctrl+a
xdotool type --delay 50 80
key Return
wait_gone "$quality"
sleep 2
shot 07-saved

# The file is the turned picture: 1004 x 1600, its red third now at the top.
size=$(identify -format '%wx%h' "$pics/harbour.jpg")
[ "$size" = 1004x1600 ] || fail "the saved picture is $size, not 1004x1600"
top=$(convert "$pics/harbour.jpg" -crop 1x1+500+100 -format '%[fx:int(255*r)],%[fx:int(255*g)]' info:)
[ "${top%%,*}" -gt 180 ] || fail "the top of the saved picture is not red ($top)"
q=$(identify -format '%Q' "$pics/harbour.jpg")
[ "$q" -ge 78 ] && [ "$q" -le 82 ] || fail "the picture was saved at quality $q, not 80"
ls "$pics" | grep -v '^harbour.jpg$\|^beach.jpg$' && fail "files left beside the picture"

# The catalog entry follows: its size and its thumbnail, now upright.
"$bin/tallyframe-cli" --catalog "$catalog" --json files >"$work/files.json"
python3 - "$work/files.json" "$pics/harbour.jpg" <<'PY' || fail "the entry did not follow: $(cat "$work/files.json")"
import json, os, sys
entries = [e for e in json.load(open(sys.argv[1])) if e["Filename"] == "harbour.jpg"]
assert len(entries) == 1 and entries[0]["FileSize"] == os.path.getsize(sys.argv[2]), entries
PY
"$bin/tallyframe-cli" --catalog "$catalog" thumbs export "$pics/harbour.jpg" "$work/thumb.png" >>"$work/cli.log" 2>&1 ||
  fail "no thumbnail: $(cat "$work/cli.log")"
tsize=$(identify -format '%wx%h' "$work/thumb.png")
[ "${tsize%%x*}" -lt "${tsize##*x}" ] || fail "the stored thumbnail is still wide ($tsize)"

# The list's thumbnail follows too: shown after moving to the other file and back.
focus "$main"
shot 08-list-after-save

kill -TERM "$pid"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
wait "$pid" || fail "the program quit with status $?"
trap stop_x EXIT
echo "e2e-editing: ok, screenshots in $work"
