#!/usr/bin/env bash
# Practice in the real window under Xvfb with real key events (xdotool): a replay watched from the
# replays screen is taken over with Z (the REPLAY badge goes, the PRACTICE mark shows), played a
# few seconds, paused, and started again from the frame taken over with C (the pause's restart);
# Escape ends the program. Each take-over is kept as a take-over replay (the one cut short by the
# restart and the one cut short by Escape), and both verify headless from their first frame.
# Usage: practice_window_test.sh GAME_BINARY HEADLESS_BINARY BUILD_DIR SCREEN_PROBE REPLAY.
# Exit 77: skipped.
set -uo pipefail
game=$1
headless=$2
build=$3
probe=$4
replay=$5
data=$build/DATA
# shellcheck source=window_prelude.sh
source "$(dirname "$0")/window_prelude.sh"
ln -s "$build/DATA" "$work/DATA"
mkdir "$work/replays"
cp "$replay" "$work/replays/"
export SDL_AUDIODRIVER=dummy ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

# The PRACTICE mark's light blue pixels in its box at the top right, under the hyper gauge.
practice_mark() {
  convert "$1" -crop 104x22+530+50 +repage txt:- |
    awk -F'[(),]' 'NR > 1 && $3 + 0 < 170 && $4 + 0 > 190 && $5 + 0 > 230 { n++ } END { print n + 0 }'
}
badge() { shows_picture "$1" replay_badge 0 0 112 32 4 396; }
# Waits (at most $2 seconds) until the screen, shot into $1, shows the PRACTICE mark and no badge.
wait_taken_over() {
  local _
  for _ in $(seq $(($2 * 4))); do
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended: $(cat "$work/game.out")"
    snap "$1"
    if [ "$(practice_mark "$1")" -gt 40 ] && ! badge "$1"; then return 0; fi
    sleep 0.25
  done
  return 1
}
# Waits (at most $3 seconds) until two screenshots a quarter second apart are the same ($1 =
# frozen: the pause holds the picture) or differ ($1 = moving: the game plays); the second in $2.
wait_until() {
  local _ seen
  for _ in $(seq $(($3 * 4))); do
    snap "$work/a.png"
    sleep 0.25
    snap "$2"
    seen=moving
    [ "$(compare -metric AE "$work/a.png" "$2" null: 2>&1)" = 0 ] && seen=frozen
    [ "$seen" = "$1" ] && return 0
  done
  return 1
}
replays_kept() { ls "$work"/replays/*.zrp | wc -l; }
# PRACTICE_SHOTS=DIR keeps the screenshots there, to look at.
keep_shots() { [ -z "${PRACTICE_SHOTS:-}" ] || cp "$work"/*.png "$PRACTICE_SHOTS/"; }

(cd "$work" && exec "$game" >"$work/game.out" 2>&1) &
game_pid=$!
find_window "$game_pid"
title_shows "$work/title.png" 60 || fail "the title never showed"
tap r
wait_for_picture "$work/list.png" replays 0 0 240 56 390 15 10 ||
  fail "R on the title did not open the replays screen (see $work/list.png)"
tap z
wait_for_picture "$work/watch.png" replay_badge 0 0 112 32 4 396 10 ||
  fail "Z on the list did not show the replay (see $work/watch.png)"
[ "$(practice_mark "$work/watch.png")" -lt 10 ] || fail "a watched game shows the PRACTICE mark"
sleep 2
tap z
wait_taken_over "$work/taken.png" 10 ||
  fail "Z while watching did not hand the ship over (see $work/taken.png)"
score0=$(read_score "$work/taken.png")
xdotool keydown z keydown Up
sleep 3
xdotool keyup Up keyup z
snap "$work/played.png"
score1=$(read_score "$work/played.png")
tap p
wait_until frozen "$work/paused.png" 10 || fail "P did not pause the game taken over"
[ "$(replays_kept)" -eq 1 ] || fail "a replay was written before the restart"
tap c
wait_until moving "$work/restarted.png" 10 || fail "C on the pause did not play on (see $work/restarted.png)"
wait_taken_over "$work/restarted.png" 10 || fail "the game restarted is no practice (see $work/restarted.png)"
score2=$(read_score "$work/restarted.png")
echo "score at the take-over $score0, after 3 s of play $score1, after the restart $score2"
# Where the few seconds of play scored, the restart takes the points back.
if [ "$score1" -gt "$score0" ] 2>/dev/null; then
  [ "$score2" -lt "$score1" ] || fail "the restart did not go back to the frame taken over"
fi
[ "$(replays_kept)" -eq 2 ] || fail "the restart did not keep the game before it as a replay"
keep_shots
escape_ends_game
[ "$(replays_kept)" -eq 3 ] || fail "the game after the restart was not kept as a replay"
for f in "$work"/replays/*.zrp; do
  [ "$(basename "$f")" = "$(basename "$replay")" ] && continue
  (cd "$work" && "$headless" --replay "$f" >/dev/null 2>"$work/verify.err") ||
    fail "$(basename "$f") does not verify: $(cat "$work/verify.err")"
done
echo "watched, taken over, played, paused, restarted: two take-over replays that verify"
