#!/usr/bin/env bash
# A game played in the real window under Xvfb with real key events (xdotool) is written to
# replays/ when Escape cuts it short; the headless runner verifies that replay with status 0 and the
# same final score (the window and the headless backend play alike); and the window plays it back
# (Tab held: four frames per present) to its end with status 0.
# Usage: replay_window_test.sh GAME_BINARY HEADLESS_BINARY BUILD_DIR SCREEN_PROBE.  Exit 77: skipped.
set -uo pipefail
game=$1
headless=$2
build=$3
probe=$4
data=$build/DATA
# shellcheck source=window_prelude.sh
source "$(dirname "$0")/window_prelude.sh"
ln -s "$build/DATA" "$work/DATA"
export SDL_AUDIODRIVER=dummy ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

# Plays: Z on the title's prompt, Z on "start", then the laser held while the ship flies right and
# up for a few seconds; Escape ends the program in the middle of the game.
(cd "$work" && exec "$game" >"$work/game.out" 2>&1) &
game_pid=$!
find_window "$game_pid"
title_shows "$work/title.png" 60 || fail "the title never showed"
tap z
tap z
wait_for_picture "$work/play.png" items 0 0 100 20 0 4 20 ||
  fail "no game started after Z, Z (last screenshot: $work/play.png)"
xdotool keydown z keydown Right
sleep 1.5
xdotool keyup Right keydown Up
sleep 1
xdotool keyup Up keyup z
sleep 0.5
escape_ends_game

replay=$(ls "$work"/replays/*.zrp 2>/dev/null | head -n1)
[ -n "$replay" ] || fail "no replay in replays/ after a game cut short: $(cat "$work/game.out")"
name=$(basename "$replay" .zrp)
score=${name##*-}
echo "recorded $(basename "$replay"), $(stat -c %s "$replay") bytes"

# Verified headless, at another display rate than the window's.
(cd "$work" && "$headless" --replay "$replay" --hz 144 --state-every 100000000 >"$work/verify.out" \
  2>"$work/verify.err")
status=$?
[ "$status" -eq 0 ] || fail "headless verification ended with status $status: $(cat "$work/verify.err")"
verified=$(sed -n 's/.*"score":\([0-9]*\).*/\1/p' "$work/verify.out" | tail -n1)
[ "$verified" = "$score" ] || fail "the window's game scored $score, its replay $verified"
echo "verified headless: status 0, score $verified"

# Watched in the window with Tab held, to its last frame.
(cd "$work" && exec "$game" --replay "$replay" >"$work/watch.out" 2>&1) &
game_pid=$!
find_window "$game_pid"
xdotool keydown Tab
for _ in $(seq 600); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
xdotool keyup Tab
kill -0 "$game_pid" 2>/dev/null && fail "the replay still plays after 60 s"
wait "$game_pid"
status=$?
game_pid=""
[ "$status" -eq 0 ] || fail "watching the replay ended with status $status: $(cat "$work/watch.out")"
[ "$(ls "$work/replays" | wc -l)" -eq 1 ] || fail "watching a replay recorded another game"
echo "watched in the window to its end: status 0"
