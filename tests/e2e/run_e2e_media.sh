#!/usr/bin/env bash
# run_e2e_media.sh BIN_DIR WORK_DIR   (WORK_DIR absolute)
# A film made by ffmpeg, opened in the real program under Xvfb: it plays in
# the viewer (a later screenshot of the picture differs from the first),
# and Media > Capture Video Frame to Thumbnail makes the frame the film's
# own thumbnail. There is no sound card here: GStreamer's automatic sink
# falls back to a silent one and the film plays on its clock.
# Screenshots stay in WORK_DIR.
set -euo pipefail
bin=$1
work=$2
fail() {
  echo "e2e-media: $*" >&2
  [ -n "${DISPLAY:-}" ] && import -window root "$work/failure.png" 2>/dev/null || true
  exit 1
}

# shellcheck source=xvfb.sh
. "$(dirname "$0")/xvfb.sh"
start_session "$work"

films=$HOME/Videos
mkdir -p "$films"
ffmpeg -v error -f lavfi -i testsrc=size=640x360:rate=25 -f lavfi -i sine=frequency=440 -t 20 \
  -c:v libx264 -pix_fmt yuv420p -c:a aac "$films/clip.mp4" || fail "ffmpeg could not make the film"

open_program -- "$films/clip.mp4"

# The film's picture: the middle of the window, where the viewer is.
picture() { convert "$work/$1.png" -crop 300x200+700+250 +repage rgb:- | md5sum; }
sleep 3
shot 01-playing
for _ in $(seq 1 20); do
  sleep 1
  shot 02-later
  [ "$(picture 01-playing)" != "$(picture 02-later)" ] && break
done
[ "$(picture 01-playing)" != "$(picture 02-later)" ] || fail "the film does not move (01-playing, 02-later)"

# Multimedia > Capture Video Frame to Thumbnail.
focus "$main"
key alt+u
shot 03-menu
key t
sleep 2
shot 04-captured
thumb=$(find "$XDG_DATA_HOME" -path '*Thumbs/x*.jpg' | head -n1)
[ -n "$thumb" ] || fail "no thumbnail was written: $(find "$XDG_DATA_HOME" -type f | head)"
size=$(identify -format '%wx%h' "$thumb")
[ "$size" = "256x144" ] || fail "the thumbnail is $size, not 256x144"
kill -0 "$pid" || fail "the program ended: $(cat "$work/program.log")"
echo "e2e-media: the film played and its frame became its thumbnail"
