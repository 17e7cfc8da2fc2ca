#!/usr/bin/env bash
# run_e2e.sh BIN_DIR WORK_DIR
# Starts tallyframe under Xvfb with a fresh home (so a first start: the
# default catalog is created and the interface question is answered), waits
# for the main window, saves WORK_DIR/screenshot.png, hands a file over from a
# second start, then asks the program to quit and checks that it ended
# cleanly: settings written, catalog intact, no temporary files left.
set -euo pipefail
bin=$1
work=$2
fail() { echo "e2e: $*" >&2; exit 1; }

# shellcheck source=xvfb.sh
. "$(dirname "$0")/xvfb.sh"
start_session "$work"
mkdir -p "$work/pictures"

"$bin/tallyframe" >"$work/first.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true; stop_x' EXIT

# Qt puts " — Tallyframe Manager" after every window title.
main_title='^Q8 - (Database: VKL Default |Search on Database: VKL Default |Folder: )'

# A first start asks which interface to use; Return takes the preselected one.
win=
asked=0
for _ in $(seq 1 300); do
  win=$(find_window "$main_title")
  [ -n "$win" ] && [ $asked -eq 1 ] && break
  question=$(find_window '^Q8 User Interface')
  if [ -n "$question" ]; then
    # The dialog closes on the key press, so sending the release fails: ignore it.
    xdotool key --window "$question" Return 2>/dev/null || true
    asked=1
  fi
  kill -0 $pid 2>/dev/null || fail "the program ended early: $(cat "$work/first.log")"
  sleep 0.2
done
[ $asked -eq 1 ] || fail "the first start did not ask for the interface"
[ -n "$win" ] || fail "no main window appeared"
sleep 1
import -window root "$work/screenshot.png" || fail "no screenshot"
echo "e2e: screenshot in $work/screenshot.png"

# A second start hands its argument to the first and ends at once.
printf 'x' >"$work/pictures/handed.jpg"
timeout 20 "$bin/tallyframe" "$work/pictures/handed.jpg" || fail "second start did not end cleanly"
grep -q "handed.jpg" "$work/first.log" || fail "first instance did not receive the hand-over"
count=$(xdotool search --onlyvisible --name "$main_title" | wc -l)
[ "$count" -eq 1 ] || fail "expected one main window, saw $count"

kill -TERM $pid
for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "the program did not quit"
wait $pid || fail "the program quit with status $?"
trap stop_x EXIT
leftover=$(find "$TMPDIR" -mindepth 1 | head -n 5)
[ -z "$leftover" ] || fail "temporary files left behind: $leftover"
conf=$XDG_CONFIG_HOME/Vexlor/Q8.conf
grep -q '^Version=' "$conf" || fail "settings were not written at exit"
grep -qi '^SimpleUserInteface=true' "$conf" || fail "the interface answer was not kept"
catalog=$XDG_DATA_HOME/tallyframe/DB/
[ -f "$catalog/vkl_file.dat" ] || fail "no default catalog"
"$bin/tallyframe-cli" --catalog "$catalog" catalog check >/dev/null || fail "the catalog is not sound after exit"
echo "e2e: passed"
