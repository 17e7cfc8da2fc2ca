#!/usr/bin/env bash
# run_e2e_thumbs.sh BIN_DIR WORK_DIR   (WORK_DIR absolute)
# A folder of 2,000 photos opened in the real program under Xvfb: its first
# screen of thumbnails fills in, the disk cache and the desktop's shared
# thumbnail cache receive them, and a second start shows the same screen
# from the cache. Screenshots stay in WORK_DIR.
set -euo pipefail
bin=$1
work=$2
fail() {
  echo "e2e-thumbs: $*" >&2
  [ -n "${DISPLAY:-}" ] && import -window root "$work/failure.png" 2>/dev/null || true
  exit 1
}

# shellcheck source=xvfb.sh
. "$(dirname "$0")/xvfb.sh"
start_session "$work"

# 2,000 photos: forty different pictures made once, each under fifty names
# (hard links: every name is a file of its own to the program).
pics=$HOME/Pictures/big
mkdir -p "$pics" "$work/made"
colours=(red orange yellow green teal blue navy purple pink brown)
for i in $(seq 0 39); do
  a=${colours[$((i % 10))]}
  b=${colours[$(((i / 10 + i + 3) % 10))]}
  convert -size 1600x1200 "gradient:$a-$b" -rotate $((i * 9)) -gravity center -crop 1600x1200+0+0 +repage \
    -quality 85 "$work/made/m$i.jpg"
done
for n in $(seq -w 1 2000); do
  ln "$work/made/m$((10#$n % 40)).jpg" "$pics/IMG_$n.jpg"
done

start_program() {
  "$bin/tallyframe" "$pics" >>"$work/program.log" 2>&1 &
  pid=$!
}
start_program
trap 'kill $pid 2>/dev/null || true; stop_x' EXIT
question=$(wait_window '^Q8 User Interface')
focus "$question"
key Return
main=$(wait_window '^Q8 - ')
focus "$main"

cache=$XDG_CACHE_HOME/tallyframe/thumbnails
shared=$XDG_CACHE_HOME/thumbnails/large
count() { find "$1" -maxdepth 1 -type f -name "$2" 2>/dev/null | wc -l; }
# The first screen is decoded first, then idle pre-caching goes on to the
# first 300 files; the wait ends when they are all in.
for _ in $(seq 1 300); do
  [ "$(count "$cache" '~x*')" -ge 300 ] && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended early: $(cat "$work/program.log")"
  sleep 0.2
done
shot 01-first-visit
cached=$(count "$cache" '~x*')
[ "$cached" -ge 300 ] || fail "only $cached thumbnails reached the disk cache"
[ "$(count "$shared" '*.png')" -ge 300 ] || fail "the desktop's thumbnail cache was not written"
perms=$(stat -c %a "$(find "$shared" -name '*.png' | head -n1)")
[ "$perms" = 600 ] || fail "a shared thumbnail is readable by others ($perms)"

kill -TERM "$pid"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the program did not quit"
wait "$pid" || fail "the program quit with status $?"
[ -s "$cache/~cche.idx" ] || fail "the cache index was not saved on quitting"
indexed=$(wc -l <"$cache/~cche.idx")
[ "$indexed" -eq "$(count "$cache" '~x*')" ] || fail "the index names $indexed files, the folder holds $(count "$cache" '~x*')"

# Second visit: the same screen straight from the cache.
start_program
main=$(wait_window '^Q8 - ')
focus "$main"
sleep 2
shot 02-second-visit
# View > File List > Small Thumbs: more cells on one screen, from the same cache.
key alt+v
key l
key s
sleep 2
shot 03-small-thumbs
kill -TERM "$pid"
wait "$pid" || fail "the program quit with status $?"
trap stop_x EXIT
echo "e2e-thumbs: screenshots in $work"
