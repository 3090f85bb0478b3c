#!/usr/bin/env bash
# A replay opened the way the desktop opens it, in the real window under Xvfb: `zandrelle FILE.zrp`
# (no option, a path relative to where it was started) shows the replay in the theatre (its REPLAY
# badge) and Escape ends it with status 0; a replay that another version of the game recorded says
# which version made it when it is opened (standard error), which this version's own replay never
# does; a file that is no replay ends with status 2 and says why.
# Usage: open_replay_test.sh GAME_BINARY BUILD_DIR SCREEN_PROBE REPLAY.  Exit 77: skipped.
set -uo pipefail
game=$1
build=$2
probe=$3
replay=$4
data=$build/DATA
# shellcheck source=window_prelude.sh
source "$(dirname "$0")/window_prelude.sh"
command -v python3 >/dev/null || skip "python3 is not installed"
ln -s "$build/DATA" "$work/DATA"
export SDL_AUDIODRIVER=dummy ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

# The replay as this version and as version 0.9.0 recorded it: its version field rewritten, its
# CRC-32 made anew.
version=$("$game" --version | sed -n 's/^zandrelle //p')
[ -n "$version" ] || fail "zandrelle --version names no version"
as_version() {
  python3 - "$replay" "$1" "$2" <<'PY'
import sys, zlib
data = bytearray(open(sys.argv[1], 'rb').read())
data[8:24] = sys.argv[3].encode().ljust(16, b'\0')
body = bytes(data[:-4])
open(sys.argv[2], 'wb').write(body + zlib.crc32(body).to_bytes(4, 'little'))
PY
}
as_version "$work/game.zrp" "$version" || fail "cannot make a replay of version $version"
as_version "$work/other.zrp" 0.9.0 || fail "cannot make a replay of version 0.9.0"

# Ends the game with Escape and checks its status ($1).
end_with_escape() {
  xdotool keydown Escape
  for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
  xdotool keyup Escape
  wait "$game_pid"
  local status=$?
  game_pid=""
  [ "$status" -eq "$1" ] || fail "the game ended with status $status, not $1: $(cat "$work/game.out")"
}
badge() { wait_for_picture "$work/$1" replay_badge 0 0 112 32 4 396 20; }
for file in game.zrp other.zrp; do
  (cd "$work" && exec "$game" "$file" >"$work/game.out" 2>&1) &
  game_pid=$!
  find_window "$game_pid"
  badge "$file.png" || fail "zandrelle $file did not show the replay (see $work/$file.png)"
  end_with_escape 0
  case $file in
    game.zrp) grep -q 'recorded by version' "$work/game.out" && fail "this version's replay says it is another's" ;;
    other.zrp) grep -q "recorded by version 0.9.0 (this is $version)" "$work/game.out" ||
      fail "a replay of version 0.9.0 did not say so: $(cat "$work/game.out")" ;;
  esac
  echo "zandrelle $file: the theatre showed it"
done

# A file that is no replay: status 2, and the reason (no message box waits: --replay is a
# terminal's option).
printf 'not a replay' >"$work/junk.zrp"
(cd "$work" && "$game" --replay junk.zrp >"$work/game.out" 2>&1)
status=$?
[ "$status" -eq 2 ] || fail "a junk replay ended with status $status, not 2"
grep -q 'junk.zrp: not a replay file' "$work/game.out" || fail "the junk replay's reason: $(cat "$work/game.out")"
echo "open replays: theatre, version said on opening, junk refused"
