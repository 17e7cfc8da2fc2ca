#!/usr/bin/env bash
# run_e2e_update.sh BIN_DIR WORK_DIR   (WORK_DIR absolute)
# The unattended update at start in the real program under Xvfb, on a first
# start (nobody answers its questions): /UPDATEGONE drops the entry of a
# deleted picture and adds nothing, /UPDATEALL then adds the new one; each
# run ends by itself with status 0 and leaves every picture on disk. A second
# start with /UPDATEALL while the program runs does nothing and says so.
set -euo pipefail
bin=$1
work=$2
fail() {
  echo "e2e-update: $*" >&2
  [ -n "${DISPLAY:-}" ] && import -window root "$work/failure.png" 2>/dev/null || true
  exit 1
}

# shellcheck source=xvfb.sh
. "$(dirname "$0")/xvfb.sh"
start_session "$work"

pics=$HOME/Pictures/update
mkdir -p "$pics"
for colour in red green blue; do convert -size 320x240 "xc:$colour" "$pics/$colour.png"; done
catalog=$XDG_DATA_HOME/tallyframe/DB/
cli() { "$bin/tallyframe-cli" --catalog "$catalog" "$@"; }
cli catalog create "$catalog" --name Update >"$work/cli.log" 2>&1 || fail "catalog create: $(cat "$work/cli.log")"
cli add "$pics" >>"$work/cli.log" 2>&1 || fail "add: $(cat "$work/cli.log")"
rm "$pics/red.png"
convert -size 320x240 xc:yellow "$pics/yellow.png"

entries() { cli files 2>/dev/null | awk -F'\t' '{ n = split($NF, p, "/"); print p[n] }' | sort | tr '\n' ' '; }

# run SWITCH: the program with the switch; it must end by itself.
run() {
  local status=0
  timeout 60 "$bin/tallyframe" "$1" >"$work/$2.log" 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "$1 ended with status $status: $(cat "$work/$2.log")"
}

run /UPDATEGONE gone
[ "$(entries)" = "blue.png green.png " ] || fail "after /UPDATEGONE the catalog holds: $(entries)"
grep -q "1 removed" "$work/gone.log" || fail "no summary of /UPDATEGONE: $(cat "$work/gone.log")"
run /UPDATEALL all
[ "$(entries)" = "blue.png green.png yellow.png " ] || fail "after /UPDATEALL the catalog holds: $(entries)"
for colour in green blue yellow; do [ -f "$pics/$colour.png" ] || fail "$colour.png is gone from disk"; done

# While the program runs, a second start with /UPDATEALL is not handed to it
# to be dropped: it says the update was not done and ends with status 1.
"$bin/tallyframe" >"$work/program.log" 2>&1 &
pid=$!
wait_window "Q8" >/dev/null
rm "$pics/green.png"
status=0
timeout 60 "$bin/tallyframe" /UPDATEALL >"$work/second.log" 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "a second /UPDATEALL ended with status $status: $(cat "$work/second.log")"
grep -q "already running, so the update was not done" "$work/second.log" ||
  fail "the second start did not say the update was not done: $(cat "$work/second.log")"
kill -TERM "$pid"
wait "$pid" || true
[ "$(entries)" = "blue.png green.png yellow.png " ] || fail "the refused update changed the catalog: $(entries)"
echo "e2e-update: ok"
