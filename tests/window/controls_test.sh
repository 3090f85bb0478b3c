#!/usr/bin/env bash
# The controls screen and its options in the real window under Xvfb, with real key events
# (xdotool) and a virtual controller. Cases:
#   bind_laser  K on the title opens the controls screen; the laser bound to Space there is written
#               into zandrelle.ini beside the player's own lines and comments; after a restart
#               Space starts a game and fires (the replay of that game, played by the headless
#               runner, shows laser shots)
#   menu_keys   zandrelle.ini gives Return to the ripple, Up and Down to the pause, the controller's
#               A to the ripple and B to the laser: the menus still move with the arrows, confirm
#               with Return and A, and go back with B
#   sharp_fit   scaling = sharp_fit in a 1280x800 window: the picture fills the height and its
#               pixels are crisp (nearer to the frame scaled twice nearest-pixel and then smoothly
#               down than to the frame scaled smoothly)
# Usage: controls_test.sh CASE GAME_BINARY HEADLESS_BINARY BUILD_DIR SCREEN_PROBE.  Exit 77: skipped.
set -uo pipefail
case_name=$1
game=$2
headless=$3
build=$4
probe=$5
data=$build/DATA
# shellcheck source=window_prelude.sh
source "$(dirname "$0")/window_prelude.sh"
ln -s "$build/DATA" "$work/DATA"
export SDL_AUDIODRIVER=dummy ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

: >"$work/pad"
pad() { echo "$*" >>"$work/pad"; sleep 0.3; }
start_game() {
  (cd "$work" && ZANDRELLE_TEST_VIRTUAL_PAD="$work/pad" exec "$game" >>"$work/game.out" 2>&1) &
  game_pid=$!
}
# The title's menu with its cursor beside entry $1 (0 game start ... 3 quit).
menu_at() { wait_for_picture "$work/menu.png" menu 0 64 32 32 192 $((303 + 32 * $1)) "$2"; }
# The title's picture gone: the screen it faded to is up.
title_left() {
  local _
  for _ in $(seq $(($1 * 4))); do
    snap "$work/left.png"
    shows_picture "$work/left.png" GAMETITLE 0 0 640 240 0 50 || return 0
    sleep 0.25
  done
  return 1
}
# Taps F12 until the frame it writes (into $work/frame.png) shows the picture (args 1-7 as for
# shows_picture, without the screen), for at most $8 seconds: the frame as the game drew it, at
# 640x480 whatever the window's size.
frame_shows() {
  local _ shot
  for _ in $(seq $(($8 * 2))); do
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended: $(tail -c 2000 "$work/game.out")"
    rm -rf "$work/screenshots"
    tap F12
    shot=$(ls "$work"/screenshots/*.png 2>/dev/null | head -n1)
    [ -n "$shot" ] && cp "$shot" "$work/frame.png" && shows_picture "$work/frame.png" "${@:1:7}" &&
      return 0
  done
  return 1
}
# Waits at most $2 seconds for zandrelle.ini to hold the line $1.
ini_has() {
  local _
  for _ in $(seq $(($2 * 10))); do
    grep -qx "$1" "$work/zandrelle.ini" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

case $case_name in
  bind_laser)
    cat >"$work/zandrelle.ini" <<'INI'
# my own notes: the game must keep these lines
scaling = sharp
# (and this one)
INI
    start_game
    find_window "$game_pid"
    title_shows "$work/title.png" 60 || fail "the title never showed"
    tap k
    title_left 10 || fail "K on the title did not leave it"
    snap "$work/controls.png"
    for _ in 1 2 3 4; do tap Down; done
    tap Return
    tap space
    ini_has "key_button1 = Space" 10 ||
      fail "the binding did not reach zandrelle.ini: $(cat "$work/zandrelle.ini")"
    snap "$work/bound.png"
    escape_ends_game
    grep -qx "# my own notes: the game must keep these lines" "$work/zandrelle.ini" &&
      grep -qx "# (and this one)" "$work/zandrelle.ini" && grep -qx "scaling = sharp" "$work/zandrelle.ini" ||
      fail "the player's own lines were lost: $(cat "$work/zandrelle.ini")"

    # After a restart Space is the laser: it opens the menu, starts a game and fires in it.
    start_game
    find_window "$game_pid"
    title_shows "$work/title2.png" 60 || fail "the title never showed after the restart"
    tap z
    sleep 0.5
    menu_at 0 1 && fail "Z still acts as the first button after the laser went to Space"
    tap space
    menu_at 0 5 || fail "Space on the title did not open the menu (see $work/menu.png)"
    tap space
    wait_for_picture "$work/play.png" items 0 0 100 20 0 4 20 || fail "Space did not start a game"
    xdotool keydown space
    sleep 2
    xdotool keyup space
    escape_ends_game
    replay=$(ls "$work"/replays/*.zrp 2>/dev/null | head -n1)
    [ -n "$replay" ] || fail "no replay of the game was written"
    (cd "$work" && "$headless" --replay "$replay" --state-every 10 >"$work/states.txt")
    grep -q '"shots":[1-9]' "$work/states.txt" ||
      fail "no laser shot in the game played with Space: $(head -c 600 "$work/states.txt")"
    echo "K, Down x4, Return, Space: laser on Space in zandrelle.ini, comments kept; after a" \
      "restart Space opened the menu, started a game and fired"
    ;;

  menu_keys)
    cat >"$work/zandrelle.ini" <<'INI'
# every menu key bound to something else in play
key_button2 = Return
key_pause = Up, Down
pad_button1 = b
pad_button2 = a
INI
    start_game
    find_window "$game_pid"
    title_shows "$work/title.png" 60 || fail "the title never showed"
    tap Return
    menu_at 0 5 || fail "Return (bound to the ripple) did not open the menu"
    tap Down
    menu_at 1 5 || fail "Down (bound to the pause) did not move the menu's cursor"
    tap Up
    menu_at 0 5 || fail "Up (bound to the pause) did not move the menu's cursor back"
    tap Down
    menu_at 1 5 || fail "Down did not move the menu's cursor again"
    pad attach
    pad button a 1
    pad button a 0
    wait_for_picture "$work/ranking.png" ranking 0 0 240 56 390 15 10 ||
      fail "the controller's A (bound to the ripple) did not choose the ranking"
    pad button b 1
    pad button b 0
    title_shows "$work/back.png" 10 || fail "the controller's B (bound to the laser) did not go back"
    pad detach
    escape_ends_game
    echo "Return, Down, Up and the controller's A and B acted on the menus though bound elsewhere"
    ;;

  sharp_fit)
    cat >"$work/zandrelle.ini" <<'INI'
scaling = sharp_fit
window_size = 1280x800
INI
    start_game
    wait_window "$game_pid" 30
    eval "$window_geometry"
    wx=$X wy=$Y ww=$WIDTH wh=$HEIGHT
    [ "${ww}x${wh}" = 1280x800 ] || fail "the window is ${ww}x${wh}, not 1280x800"
    xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
    # A still picture: a game paused (the kept frame, darkened) looks the same in every frame.
    frame_shows GAMETITLE 0 0 640 240 0 50 60 || fail "the title never showed"
    tap z
    tap z
    frame_shows items 0 0 100 20 0 4 20 || fail "Z, Z on the title did not start a game"
    tap p
    frame_shows pause 0 0 448 128 96 112 10 || fail "P did not pause the game"
    frame=$work/frame.png
    snap "$work/window.png"
    # The picture: 1067x800 in the middle (x from 106), black bars at the sides only.
    box=$(convert "$work/window.png" -bordercolor black -border 1 -fuzz 1% -trim -format '%w %h' info:)
    read -r bw bh <<<"$box"
    echo "picture shown: ${bw}x${bh} in a 1280x800 window"
    [ "$bh" -eq 800 ] || fail "the picture is $bh pixels high, not the window's 800"
    [ "$bw" -ge 1060 ] && [ "$bw" -le 1070 ] || fail "the picture is $bw pixels wide, not about 1067"
    # Crisp: the picture comes nearer to the frame scaled twice nearest-pixel, then smoothly down,
    # than to the frame scaled smoothly at once (what scaling = fit shows). The foot of the window,
    # where F12's notice shows for a while, is left out.
    convert "$work/window.png" -crop 1067x640+106+0 +repage "$work/shown.png"
    convert "$frame" -filter point -resize 200% -filter triangle -resize 1067x800\! \
      -crop 1067x640+0+0 +repage "$work/crisp.png"
    convert "$frame" -filter triangle -resize 1067x800\! -crop 1067x640+0+0 +repage \
      "$work/smooth.png"
    [ -z "${ZANDRELLE_KEEP_SHOTS:-}" ] || cp "$work"/*.png "$ZANDRELLE_KEEP_SHOTS/"
    crisp=$(compare -metric RMSE "$work/shown.png" "$work/crisp.png" null: 2>&1 | cut -d' ' -f1)
    smooth=$(compare -metric RMSE "$work/shown.png" "$work/smooth.png" null: 2>&1 | cut -d' ' -f1)
    echo "root mean square difference to the crisp scaling: $crisp, to the smooth one: $smooth"
    awk -v c="$crisp" -v s="$smooth" 'BEGIN { exit !(c < 0.8 * s) }' ||
      fail "the picture is not nearer the crisp scaling ($crisp) than the smooth one ($smooth)"
    escape_ends_game
    ;;
  *) fail "unknown case $case_name" ;;
esac
