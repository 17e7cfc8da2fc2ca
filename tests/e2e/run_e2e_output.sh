#!/usr/bin/env bash
# run_e2e_output.sh BIN_DIR WORK_DIR   (WORK_DIR absolute)
# Web galleries and thumbnail sheets of a folder of the desktop's wallpapers.
# The command line writes a gallery (pages per picture, a slideshow) and
# sheets as JPEGs and as a PDF; the real program under Xvfb makes a web index
# of the folder it shows through File > Create Web Index... and opens the
# print and sheet dialogs from the File menu and Ctrl+P. The gallery pages
# are rendered by chromium in headless mode: the program's build has no web
# engine of its own, and its rich-text pane would not show the stylesheet.
# Screenshots and renderings stay in WORK_DIR.
set -euo pipefail
bin=$1
work=$2
fail() {
  echo "e2e-output: $*" >&2
  [ -n "${DISPLAY:-}" ] && import -window root "$work/failure.png" 2>/dev/null || true
  exit 1
}

# shellcheck source=xvfb.sh
. "$(dirname "$0")/xvfb.sh"
start_session "$work"
command -v chromium >/dev/null || fail "chromium is missing (apt-get install chromium)"

pics=$HOME/Pictures/walls
mkdir -p "$pics"
# Eight wallpapers, some renamed with spaces, a mixed case and an ampersand.
mapfile -t walls < <(find /usr/share/wallpapers -path '*/contents/images/1920x1080.*' 2>/dev/null | sort | head -n 8)
names=("Evening Sky.jpg" "Mixed Case.JPG" "rock & roll.png" "a.jpg" "b.jpg" "c.jpg" "d.jpg" "e.jpg")
for i in $(seq 0 7); do
  source=${walls[$i]:-}
  if [ -n "$source" ]; then
    convert "$source" "$pics/${names[$i]}"
  else
    convert -size 1920x1080 "plasma:" -seed "$i" "$pics/${names[$i]}"
  fi
done

catalog=$XDG_DATA_HOME/tallyframe/DB/
cli() { "$bin/tallyframe-cli" --catalog "$catalog" "$@"; }
cli catalog create "$catalog" --name Output >"$work/cli.log" 2>&1 || fail "tallyframe-cli: $(cat "$work/cli.log")"

# Renders a page as a browser shows it.
render() {
  chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=1280,900 \
    --user-data-dir="$work/chromium" --screenshot="$2" "file://$1" >>"$work/chromium.log" 2>&1 ||
    fail "chromium could not render $1: $(tail -n 5 "$work/chromium.log")"
  [ -s "$2" ] || fail "no rendering of $1"
  # A page of thumbnails is not one flat colour.
  deviation=$(convert "$2" -format '%[fx:standard_deviation]' info:)
  awk -v d="$deviation" 'BEGIN { exit !(d > 0.02) }' || fail "the rendering of $1 is blank"
}

# The command line: a gallery with a page per picture and a slideshow.
index=$(cli export web "$work/web" --folder "$pics" --pages --slideshow --columns 4 2>>"$work/cli.log") ||
  fail "export web: $(cat "$work/cli.log")"
[ "$index" = "$work/web/index.html" ] || fail "export web printed '$index'"
render "$work/web/index.html" "$work/01-gallery.png"
render "$work/web/rock_&_roll.html" "$work/02-picture-page.png"
render "$work/web/slideshow.html" "$work/03-slideshow.png"

# Sheets as JPEGs and as a PDF.
cli export sheets "$work/sheets" --folder "$pics" --columns 3 --rows 2 >"$work/sheets.log" 2>&1 ||
  fail "export sheets: $(cat "$work/sheets.log")"
[ -s "$work/sheets/Thumbs.jpg" ] && [ -s "$work/sheets/Thumbs_2.jpg" ] || fail "no JPEG sheets"
cp "$work/sheets/Thumbs.jpg" "$work/04-sheet.jpg"
cli export sheets "$work/sheets" --folder "$pics" --pdf >>"$work/sheets.log" 2>&1 || fail "export sheets --pdf: $(cat "$work/sheets.log")"
head -c 4 "$work/sheets/Thumbs.pdf" | grep -q '%PDF' || fail "Thumbs.pdf is no PDF"

# The window: the folder is the list shown.
open_program '^Q8 - (Database: Output |Search on Database: Output |Folder: )' -- "$pics/a.jpg"
focus "$main"
sleep 2

# File > Create Web Index...: the dialog, then OK into ~/Pictures/HTML_Index.
key alt+f
shot 05-file-menu
key w
dialog=$(wait_window '^Create Web Index')
focus "$dialog"
shot 06-web-index-dialog
key Return
ask=$(wait_window '^Web Index Saved')
shot 07-web-index-done
focus "$ask"
key Escape
wait_gone '^Web Index Saved'
[ -s "$HOME/Pictures/HTML_Index/index.html" ] || fail "the window wrote no web index"
grep -q 'rock_%26_roll.png' "$HOME/Pictures/HTML_Index/index.html" || fail "the web index lacks a picture of the folder"
render "$HOME/Pictures/HTML_Index/index.html" "$work/08-window-gallery.png"

# Ctrl+P: "Print Image" for the current file.
focus "$main"
key ctrl+p
dialog=$(wait_window '^Print Image')
shot 09-print-image
focus "$dialog"
key Escape
wait_gone '^Print Image'

# File > Print/Export Thumbnail Sheets...
focus "$main"
key alt+f
key t
dialog=$(wait_window '^Print/Export Thumbnail Sheets')
shot 10-thumb-sheets
focus "$dialog"
key Escape
wait_gone '^Print/Export Thumbnail Sheets'
kill -0 "$pid" 2>/dev/null || fail "the program ended: $(cat "$work/program.log")"
echo "e2e-output: gallery, sheets and the window's output commands work; screenshots in $work"
