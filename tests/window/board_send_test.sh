#!/usr/bin/env bash
# A replay sent from the replays screen to the real score board: zandrelle-board runs on loopback
# (SQLite in the work folder, verifying with this build's headless runner), zandrelle.ini names it
# in board_url, and under Xvfb with real key events R opens the replays screen, C on the replay
# asks for a name (its game left none), A and the end key send it. The board verifies it: the game
# says so on standard error and in the line at the foot of the list, and the board lists it under
# that name. The key made for the player is in board.key alone (mode 600), never in what the game
# or the board printed.
# Usage: board_send_test.sh GAME_BINARY BUILD_DIR SCREEN_PROBE BOARD_BINARY REPLAY.  Exit 77: skipped.
set -uo pipefail
game=$1
build=$2
probe=$3
board=$4
replay=$5
data=$build/DATA
# shellcheck source=window_prelude.sh
source "$(dirname "$0")/window_prelude.sh"
[ -x "$board" ] || skip "zandrelle-board is not built ($board)"
command -v python3 >/dev/null || skip "python3 is not installed (scripts/install-deps.sh test)"
board_pid=""
trap '[ -n "$board_pid" ] && kill "$board_pid" 2>/dev/null; cleanup' EXIT
ln -s "$build/DATA" "$work/DATA"
mkdir "$work/replays"
cp "$replay" "$work/replays/"
export SDL_AUDIODRIVER=dummy ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

# The board, on a port of its own choosing, which it prints once it listens.
"$board" --data "$work/board" --port 0 --poll-ms 100 >"$work/board.out" 2>"$work/board.log" &
board_pid=$!
port=""
for _ in $(seq 300); do
  port=$(grep -o '127\.0\.0\.1:[0-9]*' "$work/board.out" | head -n1 | cut -d: -f2)
  [ -n "$port" ] && break
  kill -0 "$board_pid" 2>/dev/null || fail "the board did not start: $(cat "$work/board.log")"
  sleep 0.1
done
[ -n "$port" ] || fail "the board did not say where it listens: $(cat "$work/board.out")"
board_url="http://127.0.0.1:$port"
printf 'board_url = %s\n' "$board_url" >"$work/zandrelle.ini"

# GET of the board's API: prints the answer's JSON field named by the Python expression $2.
api() {
  python3 - "$board_url$1" "$2" <<'PY'
import json, sys, urllib.request
with urllib.request.urlopen(sys.argv[1], timeout=10) as answer:
    value = json.loads(answer.read())
print(eval(sys.argv[2], {"v": value}))
PY
}

# White pixels of the line at the foot of the list (the sending's status).
foot_white() {
  convert "$1" -crop 560x16+40+436 +repage txt:- |
    awk -F'[(),]' 'NR > 1 && $3 + 0 > 200 && $4 + 0 > 200 && $5 + 0 > 200 { n++ } END { print n + 0 }'
}
lists() { wait_for_picture "$work/$1" replays 0 0 240 56 390 15 "$2"; }

(cd "$work" && exec "$game" >"$work/game.out" 2>&1) &
game_pid=$!
find_window "$game_pid"
title_shows "$work/title.png" 60 || fail "the title never showed"
tap r
lists list.png 10 || fail "R on the title did not open the replays screen (see $work/list.png)"
tap c
wait_for_picture "$work/name.png" enter_name 0 0 320 40 160 153 10 ||
  fail "C on a replay without a name did not ask for one (see $work/name.png)"
# A (the key under the cursor), then Down eight times (each press moves a row or more, and the
# cursor stops at the end key, the last of the eight rows), and Z.
tap z
for _ in $(seq 8); do tap Down; done
tap z
lists sent.png 10 || fail "the end key did not go back to the list (see $work/sent.png)"

# The game says the end on standard error; the screen runs on meanwhile.
said=""
for _ in $(seq 1200); do
  said=$(grep -m1 'zandrelle: replays/.*: \(Verified\|Refused\|Not sent\|The score board\)' \
    "$work/game.out")
  [ -n "$said" ] && break
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended: $(cat "$work/game.out")"
  kill -0 "$board_pid" 2>/dev/null || fail "the board ended: $(tail -c 2000 "$work/board.log")"
  sleep 0.1
done
echo "the game said: $said"
case $said in
  *": Verified: place 1 on the board") ;;
  *) fail "the replay was not verified: ${said:-nothing said in two minutes}; $(tail -c 2000 "$work/board.log")" ;;
esac
snap "$work/verified.png"
white=$(foot_white "$work/verified.png")
echo "the foot of the list: $white white pixels"
[ "$white" -ge 100 ] || fail "the foot of the list shows no status (see $work/verified.png)"

# The board lists it under the name entered.
entry=$(api "/api/v1/board?page=1&per_page=10" '[(e["place"], e["name"]) for e in v["entries"]]')
echo "the board lists: $entry"
[ "$entry" = "[(1, 'A')]" ] || fail "the board does not list the replay as A in first place"

# The key: 64 hex digits in board.key for the player alone, in nothing printed.
key=$(cat "$work/board.key")
[[ $key =~ ^[0-9a-f]{64}$ ]] || fail "board.key holds no key"
[ "$(stat -c %a "$work/board.key")" = 600 ] || fail "board.key is not for the player alone"
for out in game.out board.out board.log; do
  ! grep -q "$key" "$work/$out" || fail "the key is in $out"
done

escape_ends_game
echo "sent from the replays screen: verified by the board, first place as A, the key kept unseen"
