#!/usr/bin/env bash
# The game in a real window under Xvfb, as a player on a desktop uses it. One case per run:
#   taps      single key taps (xdotool key: press and release within a frame) count: a tapped Z on
#             the title opens the menu, a tapped Escape ends the game with status 0, in window
#             modes 8 and 9; zandrelle.ini's rebinding (Z moved to Space) and its garbage are
#             reported once on standard error and the game still starts
#   pause     in play P freezes the picture and P resumes it; a focus change to another window
#             pauses and the game does not resume by itself
#   resize    the window sized to 1280x960 shows each game pixel as a 2x2 block, sized to 1000x700
#             the frame once with black bars; the size is kept in zandrelle.ini for the next start
#   wm        under a window manager (openbox) Alt+Enter goes to full screen and back
#   controller  a controller plugged in during play (SDL's virtual joystick, through the game's
#             test hook) moves the ship and fires; pulled out, the game goes on and the keyboard
#             still works
#   display_lost  the display goes away under the running game: the game ends with a failure
#             status within seconds
# Usage: comfort_test.sh CASE GAME_BINARY BUILD_DIR SCREEN_PROBE.   Exit 77: skipped.
set -uo pipefail
case_name=$1
game=$2
build=$3
probe=$4
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }

[ -f "$build/DATA/items.bmp" ] || skip "no DATA in $build (build the assets target first)"
[ -x "$probe" ] || skip "the screen probe is not built ($probe)"
for tool in Xvfb xdotool import convert compare xmessage; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps.sh test)"
done
if [ "$case_name" = wm ]; then
  command -v openbox >/dev/null || skip "openbox is not installed (scripts/install-deps.sh test)"
fi

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
other_pids=()
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null && wait "$game_pid" 2>/dev/null
  for pid in "${other_pids[@]}"; do kill "$pid" 2>/dev/null; done
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  if [ -n "${ZANDRELLE_WINDOW_TEST_KEEP:-}" ]; then
    cp "$work"/*.png "$ZANDRELLE_WINDOW_TEST_KEEP"/ 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

data=$build/DATA
run=$work/run
mkdir -p "$run"
ln -s "$data" "$run/DATA"
# shellcheck source=../install/screen.sh
. "$here/../install/screen.sh"
start_display

# save.dat with the given window mode and otherwise the reset settings and an empty ranking.
write_save() {
  python3 - "$run/save.dat" "$1" <<'EOF'
import struct, sys
names = struct.pack("<160H", *([64] * 160))
scores = struct.pack("<20I", *([0] * 20))
grades = struct.pack("<20H", *([124] * 20))
settings = struct.pack("<hhhBBhhhh", int(sys.argv[2]), 5, 5, 1, 0, 100, 16, 32, 64)
open(sys.argv[1], "wb").write(names + scores + grades + settings)
EOF
}

# Starts the game in $run; sets game_pid, window and its size (ww, wh).
start_game() {
  (cd "$run" && SDL_AUDIODRIVER=dummy ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} \
    ZANDRELLE_TEST_VIRTUAL_PAD="$work/pad" exec "$game" >"$work/game.out" 2>&1) &
  game_pid=$!
  # A busy machine (other tests, two cores) may take a while over start-up.
  wait_window "$game_pid" 60
  focus_game
  geometry
}

focus_game() { timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"; }

# The window's size now: ww, wh.
geometry() {
  local X Y WIDTH HEIGHT SCREEN
  eval "$(xdotool getwindowgeometry --shell "$window")"
  ww=$WIDTH wh=$HEIGHT
}

# Sizes the window as a player would and waits until it has that size and the game drew into it
# (xdotool's own --sync can miss the change and wait for ever).
resize_to() {
  local _
  xdotool windowsize "$window" "$1" "$2"
  for _ in $(seq 50); do geometry; [ "${ww}x${wh}" = "$1x$2" ] && break; sleep 0.1; done
  [ "${ww}x${wh}" = "$1x$2" ] || fail "the window did not take the size $1x$2 (it is ${ww}x${wh})"
  sleep 1
}

# F12: the frame the game shows, 640x480 whatever the window, into $work/$1.png.
frame_shot() {
  local _ before
  before=$(ls "$run/screenshots" 2>/dev/null | wc -l)
  xdotool key F12
  for _ in $(seq 50); do
    [ "$(ls "$run/screenshots" 2>/dev/null | grep -c '\.png$')" -gt "$before" ] && break
    sleep 0.1
  done
  local newest
  newest=$(ls -t "$run"/screenshots/*.png 2>/dev/null | head -n1)
  [ -n "$newest" ] || fail "F12 wrote no screenshot"
  cp "$newest" "$work/$1.png"
  identify "$work/$1.png" >/dev/null 2>&1 || fail "the F12 screenshot $newest is not a whole PNG"
  # The game names the file it wrote on standard output.
  for _ in $(seq 20); do
    grep -q "^zandrelle: screenshot screenshots/$(basename "$newest")\$" "$work/game.out" && return
    sleep 0.1
  done
  fail "F12 did not name $newest on standard output: $(cat "$work/game.out")"
}

# The window's contents as the display shows them, into $work/$1.png.
window_shot() { import -window "$window" "$work/$1.png" || fail "cannot take a screenshot of the window"; }

# Pixels that differ between two pictures.
differing() { compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1; }

# Waits at most $2 seconds for the window to stand still: three pictures of it half a second apart
# alike (the last one kept as $work/$1.png). A loaded machine may take a while to act on a key, and
# may also hold the game back for half a second, which one pair of alike pictures would take for a
# pause.
stands_still() {
  local _ alike=0
  window_shot "$1-before"
  for _ in $(seq $(($2 * 2))); do
    sleep 0.5
    window_shot "$1"
    if [ "$(differing "$work/$1-before.png" "$work/$1.png")" = 0 ]; then
      alike=$((alike + 1))
      [ "$alike" -ge 2 ] && return 0
    else
      alike=0
    fi
    cp "$work/$1.png" "$work/$1-before.png"
  done
  return 1
}

# Waits at most $3 seconds for the window to differ from the picture $work/$1.png (the new one
# kept as $work/$2.png).
changes_from() {
  local _
  for _ in $(seq $(($3 * 4))); do
    window_shot "$2"
    [ "$(differing "$work/$1.png" "$work/$2.png")" != 0 ] && return 0
    sleep 0.25
  done
  return 1
}

# Taps F12 until the frame shows the picture (args as shows_picture), for at most $8 seconds.
wait_for_frame() {
  local seconds=$8 _
  for _ in $(seq $((seconds * 2))); do
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended: $(cat "$work/game.out")"
    frame_shot wait
    shows_picture "$work/wait.png" "${@:1:7}" && return 0
    sleep 0.5
  done
  return 1
}
title_shows() { wait_for_frame GAMETITLE 0 0 640 240 0 50 "$1"; }
# The title menu's cursor mark beside its first entry.
menu_shows() { wait_for_frame menu 0 64 32 32 192 303 "$1"; }
# The head-up display's score label.
play_shows() { wait_for_frame items 0 0 100 20 0 4 "$1"; }

# Waits at most $1 seconds for the game to end, failing with "the game still runs $1 s after $2";
# sets game_status to its exit status.
game_ends() {
  local _
  for _ in $(seq $(($1 * 10))); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$game_pid" 2>/dev/null && fail "the game still runs $1 s after $2: $(cat "$work/game.out")"
  wait "$game_pid"
  game_status=$?
  game_pid=""
}

# Ends the game with one tapped Escape; fails unless it ends with status 0.
tap_escape() {
  focus_game
  xdotool key Escape
  game_ends 5 "a tapped Escape"
  [ "$game_status" -eq 0 ] || fail "the game ended with status $game_status: $(cat "$work/game.out")"
}

# From the title into play with tapped keys.
enter_play() {
  title_shows 60 || fail "the title never showed"
  xdotool key "${1:-z}"
  menu_shows 5 || fail "a tapped ${1:-z} on the title did not open the menu"
  xdotool key "${1:-z}"
  play_shows 10 || fail "no game started after two tapped ${1:-z}"
}

case $case_name in
exit_save)
  # Settings changed on the configuration screen and left with Escape are kept at the end; an
  # untouched run leaves save.dat as it was.
  write_save 9
  cp "$run/save.dat" "$work/original.dat"
  start_game
  title_shows 60 || fail "the title never showed"
  xdotool key z
  menu_shows 5 || fail "a tapped z on the title did not open the menu"
  for key in Down Down z; do xdotool key "$key"; sleep 0.4; done
  # The configuration screen's heading once the fade into it is done.
  wait_for_frame config 0 0 240 56 390 15 30 || fail "the configuration screen never showed"
  for key in Right Down Right; do xdotool key "$key"; sleep 0.4; done
  tap_escape
  cmp -s "$run/save.dat" "$work/original.dat" &&
    fail "settings changed on the configuration screen and left with Escape were lost"
  cp "$run/save.dat" "$work/kept.dat"
  touch -d 2001-01-01 "$run/save.dat"
  start_game
  title_shows 60 || fail "the title never showed the second time"
  tap_escape
  [ "$(stat -c %Y "$run/save.dat")" = "$(date -d 2001-01-01 +%s)" ] ||
    fail "a run that changed nothing wrote save.dat at its end"
  cmp -s "$run/save.dat" "$work/kept.dat" || fail "the kept settings changed without a change"
  ;;
taps)
  for mode in 8 9; do
    write_save "$mode"
    start_game
    expected=640x480
    [ "$mode" = 8 ] && expected=480x360
    [ "${ww}x${wh}" = "$expected" ] || fail "window mode $mode opened ${ww}x${wh}, not $expected"
    title_shows 60 || fail "the title never showed in window mode $mode"
    xdotool key z
    menu_shows 5 || fail "a tapped Z on the title did not open the menu (window mode $mode)"
    tap_escape
    echo "window mode $mode: a tapped Z opened the menu, a tapped Escape ended the game"
  done
  # A rebinding and garbage: said once, the game starts, and Space now does what Z did.
  {
    printf 'key_button1 = Space\nkey_up = Up, Keypad 8\nkey_down = Down, Keypad 2\n'
    printf 'key_left = Left, Keypad 4\nkey_right = Right, Keypad 6\n'
    printf 'garbage without an equals sign\nkey_pause = NoSuchKey\n'
    head -c $((10 << 20)) /dev/zero | tr '\0' 'k'
    printf '\n'
  } >"$run/zandrelle.ini"
  start_game
  enter_play space
  tap_escape
  for report in "line 6: 'garbage" "line 7: unknown key name 'NoSuchKey'" "line 8: longer than"; do
    [ "$(grep -c "$report" "$work/game.out")" = 1 ] ||
      fail "standard error does not say once: $report; it says: $(head -c 2000 "$work/game.out")"
  done
  echo "zandrelle.ini: Space plays as Z did, and what was ignored was said once"
  ;;
pause)
  start_game
  enter_play
  # Frozen: two pictures of the window a second apart are the same; the frame is the pause's.
  xdotool key p
  stands_still paused 10 || fail "the picture kept changing after P paused"
  xdotool key p
  changes_from paused running 10 || fail "the picture stood still after P resumed"
  echo "P froze the picture and P resumed it"
  # Another window takes the focus: the game pauses and stays paused.
  xmessage -geometry +700+600 -title elsewhere "elsewhere" &
  other_pids+=($!)
  other=""
  for _ in $(seq 50); do
    other=$(xdotool search --onlyvisible --name '^elsewhere$' 2>/dev/null | head -n1)
    [ -n "$other" ] && break
    sleep 0.1
  done
  [ -n "$other" ] || fail "the other window never came"
  timeout 5 xdotool windowfocus --sync "$other" 2>/dev/null || xdotool windowfocus "$other"
  stands_still unfocused2 10 || fail "the picture kept changing after the focus went to another window"
  focus_game
  # Nothing to wait for: the game must stay as it is for a while.
  sleep 1
  window_shot refocused
  [ "$(differing "$work/unfocused2.png" "$work/refocused.png")" = 0 ] ||
    fail "the game resumed by itself when the focus came back"
  xdotool key p
  changes_from unfocused2 resumed 10 || fail "P did not resume after the focus came back"
  tap_escape
  echo "a focus change paused the game until P"
  ;;
resize)
  start_game
  title_shows 60 || fail "the title never showed"
  xdotool windowmove "$window" 0 0
  resize_to 1280 960
  window_shot twice
  [ "$(identify -format '%wx%h' "$work/twice.png")" = 1280x960 ] ||
    fail "the window screenshot is $(identify -format '%wx%h' "$work/twice.png"), not 1280x960"
  # Each game pixel a 2x2 block: halving by sampling and doubling again gives the same picture.
  convert "$work/twice.png" -sample 50% -sample 200% "$work/blocks.png"
  [ "$(differing "$work/twice.png" "$work/blocks.png")" = 0 ] ||
    fail "at 1280x960 the game's pixels are not 2x2 blocks"
  mean=$(identify -format '%[fx:mean]' "$work/twice.png")
  awk -v m="$mean" 'BEGIN { exit !(m > 0.02) }' || fail "the 1280x960 window is (nearly) black"
  resize_to 1000 700
  window_shot once
  [ "$(identify -format '%wx%h' "$work/once.png")" = 1000x700 ] || fail "the window is not 1000x700"
  # The frame once, at (180, 110), with black bars around it.
  convert "$work/once.png" -fill black -draw "rectangle 180,110 819,589" "$work/bars.png"
  [ "$(identify -format '%[fx:maxima]' "$work/bars.png")" = 0 ] ||
    fail "the bars around the frame at 1000x700 are not black"
  convert "$work/once.png" -crop 640x480+180+110 +repage "$work/inner.png"
  convert "$work/twice.png" -sample 50% "$work/half.png"
  inner_mean=$(identify -format '%[fx:mean]' "$work/inner.png")
  awk -v m="$inner_mean" 'BEGIN { exit !(m > 0.02) }' || fail "no picture inside the bars"
  tap_escape
  grep -qx 'window_size = 1000x700' "$run/zandrelle.ini" ||
    fail "zandrelle.ini does not keep the size: $(cat "$run/zandrelle.ini" 2>&1)"
  start_game
  [ "${ww}x${wh}" = 1000x700 ] || fail "the next start opened ${ww}x${wh}, not the kept 1000x700"
  stamp=$(stat -c %Y "$run/zandrelle.ini")
  tap_escape
  [ "$(stat -c %Y "$run/zandrelle.ini")" = "$stamp" ] || fail "zandrelle.ini was written unchanged"
  echo "2x2 blocks at 1280x960, bars at 1000x700, the size kept for the next start"
  ;;
wm)
  openbox >"$work/openbox.log" 2>&1 &
  other_pids+=($!)
  sleep 1
  start_game
  title_shows 60 || fail "the title never showed"
  [ "${ww}x${wh}" = 640x480 ] || fail "the window opened ${ww}x${wh} under the window manager"
  read -r sw sh < <(xdotool getdisplaygeometry)
  xdotool key alt+Return
  for _ in $(seq 30); do geometry; [ "${ww}x${wh}" = "${sw}x${sh}" ] && break; sleep 0.1; done
  [ "${ww}x${wh}" = "${sw}x${sh}" ] || fail "Alt+Enter gave ${ww}x${wh}, not the ${sw}x${sh} screen"
  # Full screen shows the frame twice over (1280x1024 holds 1280x960) with bars above and below.
  window_shot full
  mean=$(identify -format '%[fx:mean]' "$work/full.png")
  awk -v m="$mean" 'BEGIN { exit !(m > 0.02) }' || fail "the full screen is (nearly) black"
  focus_game
  xdotool key alt+Return
  for _ in $(seq 30); do geometry; [ "${ww}x${wh}" = 640x480 ] && break; sleep 0.1; done
  [ "${ww}x${wh}" = 640x480 ] || fail "the second Alt+Enter gave ${ww}x${wh}, not the 640x480 window"
  tap_escape
  echo "Alt+Enter went to full screen and back under openbox"
  ;;
controller)
  : >"$work/pad"
  pad() { echo "$*" >>"$work/pad"; sleep 0.3; }
  # The ship's place in the frame $1 (any of its three pictures), as "X Y"; empty when not found.
  ship_at() {
    local cell
    for cell in 0 48 96; do
      "$probe" find "$work/$1.png" "$(picture player)" "$cell" 0 48 32 && return
    done
  }
  start_game
  enter_play
  pad attach
  # Start pauses and resumes: the controller is read in play.
  pad button start 1
  pad button start 0
  stands_still start 10 || fail "the controller's Start did not pause the game"
  pad button start 1
  pad button start 0
  # The stick held up moves the ship up from its place at y 200 (where it starts, and where a
  # destroyed ship comes back; nothing but the player moves it up or down). Explosions may hide it
  # from a frame or two, so it is looked for until it shows well above that place.
  pad axis lefty -32768
  y_moved=""
  for _ in $(seq 25); do
    frame_shot moved
    read -r _ y_moved < <(ship_at moved)
    [ -n "${y_moved:-}" ] && [ "$y_moved" -lt 120 ] && break
    sleep 0.2
  done
  pad axis lefty 0
  [ -n "${y_moved:-}" ] && [ "$y_moved" -lt 120 ] ||
    fail "the stick held up did not move the ship above y 120 (last seen at ${y_moved:-nowhere})"
  # Button A held fires: the score rises. It is looked at every half second for up to six, as a
  # slow run (the sanitizer build beside other tests) may take a while to hit anything.
  score_before=$(read_score "$work/moved.png")
  pad button a 1
  for _ in $(seq 12); do
    sleep 0.5
    frame_shot fired
    score_fired=$(read_score "$work/fired.png")
    case $score_before$score_fired in *'?'*) continue ;; esac
    [ "$((10#$score_fired))" -gt "$((10#$score_before))" ] && break
  done
  pad button a 0
  case $score_before$score_fired in *'?'*) fail "the score could not be read" ;; esac
  [ "$((10#$score_fired))" -gt "$((10#$score_before))" ] ||
    fail "firing with the controller scored nothing ($score_before -> $score_fired)"
  echo "the controller paused, moved the ship (y 200 -> $y_moved) and fired (score $score_before -> $score_fired)"
  # Pulled out: the game goes on and the keyboard still works (P pauses and resumes).
  pad detach
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended when the controller was pulled out"
  xdotool key p
  stands_still keys2 10 || fail "after the controller was pulled out P did not pause"
  xdotool key p
  changes_from keys2 keys3 10 || fail "after the controller was pulled out P did not resume"
  tap_escape
  echo "pulled out, the keyboard still works"
  ;;
display_lost)
  # The display goes away under the running game (the X server ends, the player logs out): the
  # game ends with its failure status rather than running on, or hanging at full load, unseen.
  write_save 9
  start_game
  title_shows 60 || fail "the title never showed"
  kill "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
  game_ends 10 "its display went away"
  [ "$game_status" -ne 0 ] || fail "the game ended with status 0 when its display went away"
  echo "the display went away and the game ended with status $game_status"
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
exit 0
