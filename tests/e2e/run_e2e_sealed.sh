#!/usr/bin/env bash
# run_e2e_sealed.sh BIN_DIR WORK_DIR   (WORK_DIR absolute)
# A password-sealed catalog opened in the real program under Xvfb, its
# pictures shown as thumbnails and one of them viewed: afterwards `strings`
# over the cache folders finds no name or folder of those pictures. The same
# run on an open catalog finds them, so the scan is known to see names.
set -euo pipefail
bin=$1
work=$2
fail() {
  echo "e2e-sealed: $*" >&2
  [ -n "${DISPLAY:-}" ] && import -window root "$work/failure.png" 2>/dev/null || true
  exit 1
}

# shellcheck source=xvfb.sh
. "$(dirname "$0")/xvfb.sh"
start_session "$work"

wallpapers=(/usr/share/wallpapers/*/contents/images/*.jpg)
[ "${#wallpapers[@]}" -ge 3 ] || fail "fewer than three wallpapers to show"
# pictures FOLDER: three wallpapers under names of FOLDER's own.
pictures() {
  mkdir -p "$HOME/Pictures/$1"
  for i in 0 1 2; do cp "${wallpapers[$i]}" "$HOME/Pictures/$1/$1-photo-$i.jpg"; done
}
# catalog NAME FOLDER [PASSWORD]: a catalog of FOLDER's pictures with thumbnails.
catalog() {
  local cli=("$bin/tallyframe-cli" --catalog "$work/$1")
  "$bin/tallyframe-cli" catalog create "$work/$1" --name "$1" >/dev/null || fail "no catalog $1"
  "${cli[@]}" --quiet add "$HOME/Pictures/$2" </dev/null || fail "$2 was not added"
  "${cli[@]}" --quiet thumbs build </dev/null || fail "no thumbnails in $1"
  if [ $# -ge 3 ]; then
    printf '%s\n' "$3" >"$work/new-password"
    "${cli[@]}" catalog password set --new-password-file "$work/new-password" </dev/null || fail "$1 was not sealed"
    rm "$work/new-password"
  fi
}
# show CATALOG FOLDER SHOT [PASSWORD]: the program on the folder of pictures,
# the first of them viewed, then quit.
show() {
  "$bin/tallyframe" "/db:$work/$1" "$HOME/Pictures/$2" >>"$work/program.log" 2>&1 &
  pid=$!
  # The first start's interface question and the password box come in the
  # program's own order; then the main window.
  main=
  for _ in $(seq 1 150); do
    kill -0 "$pid" 2>/dev/null || fail "the program ended early: $(cat "$work/program.log")"
    if id=$(find_window '^Q8 User Interface') && [ -n "$id" ]; then
      focus "$id"
      key Return
    elif id=$(find_window '^Password Dialog') && [ -n "$id" ]; then
      [ $# -ge 4 ] || fail "an open catalog asked for a password"
      focus "$id"
      xdotool type --delay 50 "$4"
      key Return
    else
      main=$(find_window '^Q8 - ')
      [ -n "$main" ] && break
    fi
    sleep 0.2
  done
  [ -n "$main" ] || fail "no main window appeared"
  focus "$main"
  sleep 3
  key Return
  sleep 2
  shot "$3"
  kill -TERM "$pid"
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "the program did not quit"
  wait "$pid" || fail "the program quit with status $?"
}
# leaks NAME: how many strings of the cache folders name NAME.
leaks() { find "$XDG_CACHE_HOME" "$HOME/.cache" -type f -print0 2>/dev/null | xargs -0 -r strings -a | grep -c "$1" || true; }

trap 'kill ${pid:-0} 2>/dev/null || true; stop_x' EXIT
pictures hushed
catalog sealed hushed 'correct horse 7'
show sealed hushed 01-sealed 'correct horse 7'
found=$(leaks hushed)
[ "$found" -eq 0 ] || fail "the caches name the sealed catalog's pictures $found times"

pictures open
catalog plain open
show plain open 02-open
[ "$(leaks open-photo)" -gt 0 ] || fail "the scan of the caches found no name of an open catalog's pictures"
[ "$(leaks hushed)" -eq 0 ] || fail "the sealed catalog's names reached the caches later"
trap stop_x EXIT
echo "e2e-sealed: screenshots in $work"
