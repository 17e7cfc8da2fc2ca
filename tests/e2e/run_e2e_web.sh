#!/usr/bin/env bash
# run_e2e_web.sh BIN_DIR WORK_DIR   (WORK_DIR absolute)
# A web page on disk shown in the real program's web pane under Xvfb: its
# style is drawn (a large green box) but its script does not run (it would
# paint the box red). Screenshots stay in WORK_DIR.
set -euo pipefail
bin=$1
work=$2
fail() {
  echo "e2e-web: $*" >&2
  [ -n "${DISPLAY:-}" ] && import -window root "$work/failure.png" 2>/dev/null || true
  exit 1
}

# shellcheck source=xvfb.sh
. "$(dirname "$0")/xvfb.sh"
start_session "$work"
# The web engine's sandbox cannot start as root; the test runs it without.
[ "$(id -u)" = 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1

files=$HOME/Documents/web
mkdir -p "$files"
cat >"$files/page.html" <<'HTML'
<!DOCTYPE html>
<html><head><title>Quiet page</title>
<style>body { margin: 0; background: white; } #box { width: 700px; height: 500px; background: #00b400; }</style>
</head><body>
<div id="box"></div>
<script>
document.title = 'SCRIPT RAN';
document.getElementById('box').style.background = '#ff0000';
</script>
</body></html>
HTML

catalog=$XDG_DATA_HOME/tallyframe/DB/
"$bin/tallyframe-cli" --catalog "$catalog" catalog create "$catalog" --name Web >"$work/cli.log" 2>&1 ||
  fail "tallyframe-cli: $(cat "$work/cli.log")"

open_program -- "$files/page.html"
focus "$main"

# Counts the screen's pixels of a colour (within a little of it).
count() {
  convert "$work/$1.png" -fuzz 12% -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:int(mean*w*h)]' info:
}
# The engine draws the page once it has started: up to a minute on a busy machine.
green=0
for n in $(seq 1 30); do
  shot 01-page
  green=$(count 01-page '#00b400')
  [ "$green" -gt 100000 ] && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended: $(cat "$work/program.log")"
  sleep 2
done
[ "$green" -gt 100000 ] || fail "the page's green box was not drawn ($green pixels)"
red=$(count 01-page '#ff0000')
[ "$red" -lt 1000 ] || fail "the page's script ran: $red red pixels"

kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
echo "e2e-web: ok ($green green pixels, $red red), screenshots in $work"
