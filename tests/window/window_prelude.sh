# Shared opening of the window test scripts: skip and fail, the checks that DATA, the screen probe
# and the X tools are there, a work folder removed at exit with the game and Xvfb stopped, and the
# display started. Sourced after the script has set build (and probe, if it uses one).
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }

[ -e "$build/DATA/.stamp" ] || skip "DATA has not been generated in $build (build the assets target)"
[ -z "${probe:-}" ] || [ -x "$probe" ] || skip "the screen probe is not built ($probe)"
for tool in Xvfb xdotool xwininfo import convert identify; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps.sh test)"
done

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=../install/screen.sh
source "$(dirname "${BASH_SOURCE[0]}")/../install/screen.sh"
start_display

# Escape ends the game: it must be gone within ten seconds, with status 0.
escape_ends_game() {
  xdotool keydown Escape
  sleep 0.3
  xdotool keyup Escape
  for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
  wait "$game_pid"
  local status=$?
  game_pid=""
  [ "$status" -eq 0 ] || fail "the game ended with status $status: $(tail -c 2000 "$work/game.out")"
}
