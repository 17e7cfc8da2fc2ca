#!/usr/bin/env bash
# run_e2e_slideshow_media.sh BIN_DIR WORK_DIR   (WORK_DIR absolute)
# A slideshow of a picture, a film and two pictures in the real program under
# Xvfb, with background music (a song made by ffmpeg): the film plays in the
# show's window between the pictures (two screenshots of it differ) while the
# music waits (the window's title says the song is paused), the music plays
# on after it, and the show runs to its end by itself, the program still up.
# Screenshots stay in WORK_DIR.
set -euo pipefail
bin=$1
work=$2
fail() {
  echo "e2e-slideshow-media: $*" >&2
  [ -n "${DISPLAY:-}" ] && import -window root "$work/failure.png" 2>/dev/null || true
  exit 1
}

# shellcheck source=xvfb.sh
. "$(dirname "$0")/xvfb.sh"
start_session "$work"

pics=$HOME/Pictures/show
mkdir -p "$pics" "$HOME/Music"
picture() { convert -size 800x500 "xc:$1" -font DejaVu-Sans -fill white -pointsize 120 -gravity center -annotate 0 "$2" -quality 90 "$3"; }
picture firebrick 1 "$pics/slide1.jpg"
ffmpeg -v error -f lavfi -i testsrc=size=640x360:rate=25 -f lavfi -i sine=frequency=660 -t 6 \
  -c:v libx264 -pix_fmt yuv420p -c:a aac "$pics/slide2.mp4" || fail "ffmpeg could not make the film"
picture navy 3 "$pics/slide3.jpg"
picture gold 4 "$pics/slide4.jpg"
song=$HOME/Music/song.mp3
ffmpeg -loglevel error -f lavfi -i "sine=frequency=440:duration=90" -q:a 6 "$song" || fail "ffmpeg made no song"

mkdir -p "$XDG_CONFIG_HOME/Vexlor" "$XDG_DATA_HOME/tallyframe"
# The slideshow's usage tip was seen before.
printf '[General]\nBGMusicEnabled=True\nSlideshowDelay=2\nLoopSlideshow=False\nTransMode=0\n[Warning]\nWarning_1_Visible=False\n' \
  >"$XDG_CONFIG_HOME/Vexlor/Q8.conf"
printf '%s\n' "$song" >"$XDG_DATA_HOME/tallyframe/BackgroundMusic.bkmk"

open_program -- /SLIDESHOW "$pics"

wait_window '^Slideshow' >/dev/null
shot 01-picture
# The film: the music waits while it plays, and its picture moves.
wait_window '^Slideshow - song\.mp3 paused' >/dev/null
sleep 1
shot 02-film
sleep 1
shot 03-film-later
pixels() { convert "$work/$1.png" rgb:- | md5sum; }
[ "$(pixels 02-film)" != "$(pixels 03-film-later)" ] || fail "the film did not play in the show"
[ "$(pixels 01-picture)" != "$(pixels 02-film)" ] || fail "the film was not shown"
# After it the next picture comes, the music plays on, and the show ends by itself.
wait_window '^Slideshow - playing song\.mp3' >/dev/null
shot 04-after-film
wait_gone '^Slideshow'
kill -0 "$pid" 2>/dev/null || fail "the program ended with the show: $(cat "$work/program.log")"
shot 05-ended
echo "e2e-slideshow-media: ok"
