#!/usr/bin/env bash
# run_e2e_slideshow.sh BIN_DIR WORK_DIR   (WORK_DIR absolute)
# Slideshows in the real program under Xvfb: "/SLIDESHOW FOLDER" starts a
# show of five pictures with a transition and background music (a song
# made by ffmpeg, behind a song on a drive that is not plugged in); the show
# steps (a later screenshot differs), the music plays (the show's window
# says so in its title), and Esc stops it. Then F9 starts it again from the
# window and Esc stops it; the missing song is still in the playlist.
# Screenshots stay in WORK_DIR.
#
# Xvfb has no sound card. GStreamer's automatic audio sink, which the player
# uses when no output device is known, then plays into a fake sink at the
# song's own pace, so the player still reports playing.
set -euo pipefail
bin=$1
work=$2
fail() {
  echo "e2e-slideshow: $*" >&2
  [ -n "${DISPLAY:-}" ] && import -window root "$work/failure.png" 2>/dev/null || true
  exit 1
}

# shellcheck source=xvfb.sh
. "$(dirname "$0")/xvfb.sh"
start_session "$work"

pics=$HOME/Pictures/show
mkdir -p "$pics" "$HOME/Music"
n=1
for colour in firebrick seagreen navy gold orchid; do
  convert -size 800x500 "xc:$colour" -font DejaVu-Sans -fill white -pointsize 120 -gravity center -annotate 0 "$n" \
    -quality 90 "$pics/slide$n.jpg"
  n=$((n + 1))
done
song=$HOME/Music/song.mp3
ffmpeg -loglevel error -f lavfi -i "sine=frequency=440:duration=60" -q:a 6 "$song" || fail "ffmpeg made no song"

mkdir -p "$XDG_CONFIG_HOME/Vexlor" "$XDG_DATA_HOME/tallyframe"
# The slideshow's usage tip was seen before.
printf '[General]\nBGMusicEnabled=True\nSlideshowDelay=1\nLoopSlideshow=True\nTransMode=1\nTransDuration=600\n[Warning]\nWarning_1_Visible=False\n' \
  >"$XDG_CONFIG_HOME/Vexlor/Q8.conf"
playlist=$XDG_DATA_HOME/tallyframe/BackgroundMusic.bkmk
printf '%s\n%s\n' /media/absent-drive/gone.mp3 "$song" >"$playlist"

open_program -- /SLIDESHOW "$pics"

show=$(wait_window '^Slideshow')
focus "$show"
eval "$(xdotool getwindowgeometry --shell "$show")"
[ "$WIDTH" = 1280 ] && [ "$HEIGHT" = 800 ] || fail "the show is not full screen: ${WIDTH}x${HEIGHT}"
shot 01-show
sleep 2.5
shot 02-show-later
pixels() { convert "$work/$1.png" rgb:- | md5sum; }
[ "$(pixels 01-show)" != "$(pixels 02-show-later)" ] || fail "the slideshow did not step"
playing=$(wait_window '^Slideshow - playing song\.mp3') || true
[ -n "$playing" ] || fail "the background music did not play"
key Escape
wait_gone '^Slideshow'
kill -0 "$pid" 2>/dev/null || fail "the program ended with the show"
shot 03-stopped

# F9 in the window starts it again; Esc stops it.
focus "$main"
key F9
show=$(wait_window '^Slideshow')
focus "$show"
shot 04-again
key Escape
wait_gone '^Slideshow'
grep -qx /media/absent-drive/gone.mp3 "$playlist" || fail "the song on the absent drive left the playlist"
kill -0 "$pid" 2>/dev/null || fail "the program ended: $(cat "$work/program.log")"
echo "e2e-slideshow: ok"
