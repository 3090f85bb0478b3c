#!/usr/bin/env bash
# Started where no display can be reached, the game says so on standard error and ends with its
# failure status, rather than running on in a window no one sees.
# Usage: no_display_test.sh GAME_BINARY BUILD_DIR.   Exit 77: skipped.
set -uo pipefail
game=$1
build=$2
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }

[ -e "$build/DATA/.stamp" ] || skip "DATA has not been generated in $build (build the assets target)"
# A display number that no X server here serves.
display=4093
[ -e "/tmp/.X11-unix/X$display" ] && skip "display :$display exists on this machine"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$build/DATA" "$work/DATA"
(cd "$work" && env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=":$display" \
  SDL_AUDIODRIVER=dummy ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} \
  timeout 120 "$game" >"$work/game.out" 2>&1)
status=$?
[ "$status" -ne 124 ] || fail "the game ran on without a display: $(cat "$work/game.out")"
[ "$status" -eq 1 ] || fail "status $status, not 1: $(cat "$work/game.out")"
grep -q '^zandrelle: cannot open a window: ' "$work/game.out" ||
  fail "no word on standard error of the missing window: $(cat "$work/game.out")"
echo "PASSED: $(grep '^zandrelle: ' "$work/game.out")"
