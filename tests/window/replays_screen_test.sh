#!/usr/bin/env bash
# The replays screen in the real window under Xvfb with real key events (xdotool): R on the title
# opens it, Z watches the newest replay (the REPLAY badge and the progress bar show over play),
# Right jumps ten seconds on (the progress bar leaps), X goes back to the list and X again to the
# title, and Escape ends the program with status 0.
# Usage: replays_screen_test.sh GAME_BINARY BUILD_DIR SCREEN_PROBE REPLAY.  Exit 77: skipped.
set -uo pipefail
game=$1
build=$2
probe=$3
replay=$4
data=$build/DATA
# shellcheck source=window_prelude.sh
source "$(dirname "$0")/window_prelude.sh"
ln -s "$build/DATA" "$work/DATA"
mkdir "$work/replays"
cp "$replay" "$work/replays/"
export SDL_AUDIODRIVER=dummy ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

# How far the progress bar over a watched replay is filled: its bright blue pixels in one row.
progress() {
  convert "$1" -crop 508x1+120+444 +repage txt:- |
    awk -F'[(),]' 'NR > 1 && $3 + 0 < 160 && $5 + 0 > 200 { n++ } END { print n + 0 }'
}
lists() { wait_for_picture "$work/$1" replays 0 0 240 56 390 15 "$2"; }
badge() { wait_for_picture "$work/$1" replay_badge 0 0 112 32 4 396 "$2"; }

: >"$work/pad"
pad() { echo "$*" >>"$work/pad"; sleep 0.3; }
(cd "$work" && ZANDRELLE_TEST_VIRTUAL_PAD="$work/pad" exec "$game" >"$work/game.out" 2>&1) &
game_pid=$!
find_window "$game_pid"
title_shows "$work/title.png" 60 || fail "the title never showed"
tap r
lists list.png 10 || fail "R on the title did not open the replays screen (see $work/list.png)"
tap z
badge watch.png 10 || fail "Z on the list did not show the replay (see $work/watch.png)"
sleep 1
snap "$work/before.png"
before=$(progress "$work/before.png")
tap Right
snap "$work/after.png"
after=$(progress "$work/after.png")
echo "progress bar before the jump: $before pixels, after: $after"
# The replay is about half a minute long: ten seconds are about 150 of the bar's 508 pixels.
[ "$after" -gt $((before + 100)) ] || fail "Right did not jump on ($before -> $after pixels)"
tap x
lists back.png 10 || fail "X did not go back to the list (see $work/back.png)"
tap x
title_shows "$work/title2.png" 10 || fail "X on the list did not go back to the title"
# A controller's Back opens the screen too.
pad attach
pad button back 1
pad button back 0
lists pad.png 10 || fail "a controller's Back on the title did not open the replays screen"
tap x
title_shows "$work/title3.png" 10 || fail "X on the list did not go back to the title"
pad detach
escape_ends_game
[ "$(ls "$work/replays" | wc -l)" -eq 1 ] || fail "watching a replay recorded another game"
echo "R, Z, Right, X, X, Back, X: list, replay, jump, list, title, list, title"
