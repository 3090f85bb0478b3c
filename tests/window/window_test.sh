#!/usr/bin/env bash
# Starts the real game under Xvfb with the dummy audio driver, in a fresh folder whose DATA is the
# build's, and checks it as a player would: the window appears with the caption "Zandrelle" and
# shows a picture, F12 (a real key event through XTEST) writes a screenshot of the frame, and a held
# Escape ends the program with status 0.
# Usage: window_test.sh GAME_BINARY BUILD_DIR.   Exit 77: skipped.
set -uo pipefail
game=$1
build=$2
# shellcheck source=window_prelude.sh
source "$(dirname "$0")/window_prelude.sh"

ln -s "$build/DATA" "$work/DATA"
# In a sanitizer build the X and GL libraries' own allocations at exit are not the game's leaks.
(cd "$work" && SDL_AUDIODRIVER=dummy ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} \
  exec "$game" >"$work/game.out" 2>&1) &
game_pid=$!

window=""
for _ in $(seq 300); do
  window=$(xdotool search --onlyvisible --name '^Zandrelle$' 2>/dev/null | head -n1)
  [ -n "$window" ] && break
  if xdotool search --name '^Error Message!$' >/dev/null 2>&1; then
    fail "the game reported a load failure: $(cat "$work/game.out")"
  fi
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended before showing a window; $(window_report "$game_pid" "$work/game.out")"
  sleep 0.1
done
[ -n "$window" ] ||
  fail "no window captioned Zandrelle within 30 s; $(window_report "$game_pid" "$work/game.out")"
echo "window $window: $(xdotool getwindowgeometry "$window" | tr '\n' ' ')"

# Let start-up (calibration, loading, the first scene) run, then look at the window.
sleep 4
if xdotool search --name '^Error Message!$' >/dev/null 2>&1; then
  fail "the game reported a load failure: $(cat "$work/game.out")"
fi
# A real key event: F12 makes the game write the frame it shows into screenshots/.
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
xdotool key F12
shot=""
for _ in $(seq 50); do
  shot=$(ls "$work"/screenshots/*.png 2>/dev/null | head -n1)
  [ -n "$shot" ] && break
  sleep 0.1
done
[ -n "$shot" ] || fail "F12 wrote no screenshot"
[ "$(identify -format '%wx%h' "$shot")" = 640x480 ] || fail "the F12 screenshot is not 640x480"

# The window shows the game's picture: its size, and light where the game's frame is light.
import -window "$window" "$work/window.png" || fail "cannot take a screenshot of the window"
size=$(identify -format '%wx%h' "$work/window.png")
[ "$size" = 640x480 ] || [ "$size" = 480x360 ] || fail "window screenshot is $size"
frame_mean=$(identify -format '%[fx:mean]' "$shot")
window_mean=$(identify -format '%[fx:mean]' "$work/window.png")
echo "F12 frame mean brightness $frame_mean; window screenshot $size, mean brightness $window_mean"
if awk -v f="$frame_mean" -v w="$window_mean" 'BEGIN { exit !(f > 0.01 && w < f / 4) }'; then
  fail "the game drew a picture but the window shows (nearly) black"
fi
if [ -n "${ZANDRELLE_WINDOW_TEST_KEEP:-}" ]; then
  cp "$work/window.png" "$shot" "$ZANDRELLE_WINDOW_TEST_KEEP"/
fi

# Escape, held for a few frames as a player holds a key, ends the program with status 0.
xdotool keydown Escape
sleep 0.3
xdotool keyup Escape
for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$game_pid" 2>/dev/null; then fail "the game still runs 10 s after Escape"; fi
wait "$game_pid"
status=$?
game_pid=""
[ "$status" -eq 0 ] || fail "the game ended with status $status: $(cat "$work/game.out")"
echo "Escape ended the game with status 0"
