# Helpers of the installed-game tests: a private X display, the game's window, real key events, and
# reading the screen as a player would, by matching it against the game's own pictures in DATA.
# Sourced by install_test.sh, which sets `work` (a scratch folder), `data` (the installed DATA) and
# `probe` (the screen_probe program); the window test takes its display and report from here too.

# Starts Xvfb on a display number it finds free itself (-displayfd: two tests starting at once
# never pick the same one); sets DISPLAY and xvfb_pid. With -noreset the server carries on as it
# is when its last client leaves (the check below is its first), rather than starting over, its
# listening socket made anew, just as the game connects.
start_display() {
  local _
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  # Xvfb writes the number, ended by a new line, once it takes connections.
  for _ in $(seq 100); do
    [ "$(wc -l <"$work/display")" -ge 1 ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ "$(wc -l <"$work/display")" -ge 1 ] || fail "could not start Xvfb: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -n1 "$work/display")"
  xdotool getmouselocation >/dev/null 2>&1 || fail "Xvfb on $DISPLAY takes no connection"
}

# What a maintainer needs to know when the window never came: is the game still running, where
# is it waiting, what did it print, does the display still answer, and how many windows it has.
window_report() {
  local pid=$1 out=$2 state=gone display=answers
  kill -0 "$pid" 2>/dev/null && state="running, waiting in $(cat "/proc/$pid/wchan" 2>/dev/null)"
  xwininfo -root >/dev/null 2>&1 || display="does not answer"
  [ -S "/tmp/.X11-unix/X${DISPLAY#:}" ] || display="$display, its socket file is gone"
  printf 'game %s; display %s %s; %s top-level windows; its output: %s' "$state" "$DISPLAY" \
    "$display" "$(xwininfo -root -children 2>&1 | grep -c '^ *0x')" \
    "$(tail -c 2000 "$out" 2>/dev/null)"
}

# Waits at most $2 seconds for the window captioned Zandrelle of process $1; sets window and
# window_geometry (as xdotool getwindowgeometry --shell gives it).
wait_window() {
  local pid=$1 seconds=$2 _
  for _ in $(seq $((seconds * 10))); do
    window=$(xdotool search --onlyvisible --name '^Zandrelle$' 2>/dev/null | head -n1)
    # A window found may be gone a moment later (an earlier run's, not yet cleared away by the X
    # server): only one whose geometry can be read counts.
    if [ -n "$window" ] &&
      window_geometry=$(xdotool getwindowgeometry --shell "$window" 2>/dev/null); then
      return
    fi
    kill -0 "$pid" 2>/dev/null ||
      fail "the game ended before showing a window; $(window_report "$pid" "$work/game.out")"
    sleep 0.1
  done
  fail "no window captioned Zandrelle within $seconds s; $(window_report "$pid" "$work/game.out")"
}

# Waits for the window captioned Zandrelle of process $1; sets window and its place (wx wy ww wh).
find_window() {
  wait_window "$1" 30
  local X Y WIDTH HEIGHT SCREEN
  eval "$window_geometry"
  wx=$X wy=$Y ww=$WIDTH wh=$HEIGHT
  [ "${ww}x${wh}" = 640x480 ] || fail "the window is ${ww}x${wh}, not 640x480"
  # Without a window manager the focus goes where it is set: on the game.
  xdotool mousemove $((wx + 320)) $((wy + 240))
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
}

# A key as a player presses it: held across a few frames, then released for a few more (the menus
# act once per press and only after a frame without input).
tap() {
  xdotool keydown "$1"
  sleep 0.2
  xdotool keyup "$1"
  sleep 0.25
}

# Takes a screenshot of the whole display and cuts the game's window out of it into $1.
snap() {
  import -window root -crop "${ww}x${wh}+${wx}+${wy}" +repage "$1" ||
    fail "cannot take a screenshot of the display"
}

# The game's pictures that the tests look for, as PNG for the probe: `picture NAME` prints the path.
picture() {
  local png=$work/pictures/$1.png
  if [ ! -f "$png" ]; then
    mkdir -p "$work/pictures"
    convert "$data/$1.bmp" "PNG32:$png" || fail "cannot read $data/$1.bmp"
  fi
  echo "$png"
}

# True when the screen shows the picture's rectangle. Args: SCREEN NAME PX PY W H X Y (NAME of a
# BMP in DATA; the rectangle (PX, PY, W, H) of it drawn at (X, Y)).
shows_picture() {
  local screen=$1 name=$2
  shift 2
  "$probe" shows "$screen" "$(picture "$name")" "$@" >/dev/null
}

# The frame rate that the head-up display shows: two digits at (57, 457) and (74, 457), the
# separator, and one decimal at (96, 457); each digit's last columns lie under the next picture.
# Prints e.g. 61.0, or a text with ? when a digit cannot be read.
read_frame_rate() {
  local text
  text=$("$probe" digits "$1" "$(picture items)" 57:457:17 74:457:17 96:457:20) || text="???"
  echo "${text:0:2}.${text:2:1}"
}

# The score that the head-up display shows: seven digits from (86, 3), 17 pixels apart.
read_score() {
  "$probe" digits "$1" "$(picture items)" 86:3:17 103:3:17 120:3:17 137:3:17 154:3:17 171:3:17 \
    188:3:17 || echo "???????"
}

# Takes screenshots into $1 until the screen shows the picture (args 2-8 as for shows_picture), for
# at most $9 seconds, while the game ($game_pid) runs.
wait_for_picture() {
  local shot=$1 seconds=$9 _
  shift
  for _ in $(seq $((seconds * 4))); do
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended: $(cat "$work/game.out")"
    snap "$shot"
    shows_picture "$shot" "${@:1:7}" && return 0
    sleep 0.25
  done
  return 1
}

# The title screen, into $1, for at most $2 seconds.
title_shows() { wait_for_picture "$1" GAMETITLE 0 0 640 240 0 50 "$2"; }
