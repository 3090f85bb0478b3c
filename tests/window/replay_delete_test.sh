#!/usr/bin/env bash
# Deleting replays from the replays screen in the real window (key events from xdotool, a
# controller on the virtual pad): three copies of a ranked game's replay and a file of the
# player's own in replays/. Down picks the second; Delete asks, X keeps it; Delete asks again, Z
# brings the second warning (a ranked game's replay) and the file is still there; Z deletes it.
# Then the controller: Y asks about the one now chosen, A, A delete it. The chosen files are gone,
# the others are byte for byte as they were, and the program ends with status 0.
# Usage: replay_delete_test.sh GAME_BINARY BUILD_DIR SCREEN_PROBE REPLAY.  Exit 77: skipped.
set -uo pipefail
game=$1
build=$2
probe=$3
replay=$4
data=$build/DATA
# shellcheck source=window_prelude.sh
source "$(dirname "$0")/window_prelude.sh"
ln -s "$build/DATA" "$work/DATA"
mkdir "$work/replays" "$work/kept"
# The same game under three names: the list shows them newest first, then by name from the last,
# so c first, then b (the one deleted), then a.
for name in a b c; do cp "$replay" "$work/replays/20261201-1200$name.zrp"; done
echo "my notes" >"$work/replays/notes.txt"
cp -p "$work/replays/"* "$work/kept/"
export SDL_AUDIODRIVER=dummy ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

chosen=$work/replays/20261201-1200b.zrp
lists() { wait_for_picture "$work/$1" replays 0 0 240 56 390 15 "$2"; }
# Waits up to $1 seconds for the chosen file to be gone.
gone() {
  local _
  for _ in $(seq $(($1 * 10))); do
    [ -e "$chosen" ] || return 0
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended: $(cat "$work/game.out")"
    sleep 0.1
  done
  return 1
}

: >"$work/pad"
pad() { echo "$*" >>"$work/pad"; sleep 0.3; }
(cd "$work" && ZANDRELLE_TEST_VIRTUAL_PAD="$work/pad" exec "$game" >"$work/game.out" 2>&1) &
game_pid=$!
find_window "$game_pid"
title_shows "$work/title.png" 60 || fail "the title never showed"
tap r
lists list.png 10 || fail "R on the title did not open the replays screen (see $work/list.png)"
tap Down
tap Delete
tap x
gone 1 && fail "X on the question deleted the replay"
tap Delete
tap z
gone 1 && fail "the first Z deleted a ranked game's replay without the second warning"
tap z
gone 10 || fail "Z on the second warning did not delete the replay"
lists after.png 10 || fail "the replays screen did not stay (see $work/after.png)"
# The cursor stays in its row: the oldest copy is chosen now.
chosen=$work/replays/20261201-1200a.zrp
pad attach
pad button y 1
pad button y 0
gone 1 && fail "the controller's Y deleted a replay without asking"
pad button a 1
pad button a 0
gone 1 && fail "the controller's first A deleted a ranked game's replay without the second warning"
pad button a 1
pad button a 0
gone 10 || fail "the controller's A on the second warning did not delete the replay"
pad detach
escape_ends_game
for name in 20261201-1200c.zrp notes.txt; do
  cmp -s "$work/kept/$name" "$work/replays/$name" || fail "$name was touched"
done
[ "$(ls "$work/replays" | wc -l)" -eq 2 ] || fail "replays/ holds $(ls "$work/replays")"
echo "Down, Delete, X, Delete, Z, Z, then Y, A, A: two replays deleted after two questions each," \
  "the rest untouched"
