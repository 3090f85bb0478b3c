#!/usr/bin/env bash
# The game as a player gets it: `cmake --install` into a scratch prefix, then the installed launcher
# started in a real window under Xvfb, driven with real key events (xdotool) and read back from
# screenshots. Two cases:
#   window  the title shows, keys start a game and fire, the play scene shows with a frame rate of
#           59-63 on its head-up display (optimised builds; ZANDRELLE_CHECK_FRAME_RATE=0 only
#           reports it), Escape ends the program with status 0;
#   save    two runs keep one save.dat in the per-user folder: a setting changed in the first run
#           is read by the second, and the launcher's DATA link never writes through a stale link.
# Usage: install_test.sh window|save BUILD_DIR SCREEN_PROBE.   Exit 77: skipped (no DATA, or the X
# tools missing).
set -uo pipefail
mode=$1
build=$2
probe=$3
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }

[ -f "$build/DATA/items.bmp" ] || skip "no DATA in $build (build the assets target first)"
[ -x "$build/zandrelle" ] || skip "the game is not built in $build"
[ -f "$build/icons/.stamp" ] || skip "the icons are not drawn in $build (build the icons target)"
[ -x "$probe" ] || skip "the screen probe is not built ($probe)"
for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps.sh test)"
done

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null && wait "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  # ZANDRELLE_INSTALL_TEST_KEEP=DIR keeps the screenshots for a look.
  if [ -n "${ZANDRELLE_INSTALL_TEST_KEEP:-}" ]; then
    cp "$work"/*.png "$ZANDRELLE_INSTALL_TEST_KEEP"/ 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

prefix=$work/prefix
data=$prefix/share/zandrelle/DATA
# shellcheck source=screen.sh
. "$here/screen.sh"

# --- The installation and its layout. ---
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  fail "cmake --install failed: $(tail -5 "$work/install.log")"
for f in bin/zandrelle libexec/zandrelle/zandrelle; do
  [ -x "$prefix/$f" ] || fail "$f is not installed as a program"
done
[ -f "$data/items.bmp" ] || fail "DATA is not installed under share/zandrelle"
[ ! -e "$data/.stamp" ] || fail "the build's stamp file was installed with DATA"
for size in 16 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/zandrelle.png
  [ "$(identify -format '%wx%h' "$icon" 2>/dev/null)" = "${size}x${size}" ] ||
    fail "no ${size}x${size} icon at $icon"
done
desktop=$prefix/share/applications/io.zandrelle.Zandrelle.desktop
metainfo=$prefix/share/metainfo/io.zandrelle.Zandrelle.metainfo.xml
[ -f "$desktop" ] && [ -f "$metainfo" ] || fail "the desktop entry or the metainfo is missing"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "the desktop entry does not validate"
fi
if command -v appstreamcli >/dev/null; then
  # The whole tree: the metainfo, and the desktop entry and icon it names.
  appstreamcli validate-tree --no-net "$prefix" >"$work/appstream.log" 2>&1 ||
    fail "the metainfo does not validate: $(cat "$work/appstream.log")"
fi
# The installed command names the build's version, and the metainfo lists it as a release.
version=$(HOME=$work/version-home "$prefix/bin/zandrelle" --version) ||
  fail "zandrelle --version failed: $version"
case $version in "zandrelle "[0-9]*.[0-9]*.[0-9]*) ;; *) fail "zandrelle --version says '$version'" ;; esac
grep -q "<release version=\"${version#zandrelle }\"" "$metainfo" ||
  fail "the metainfo lists no release ${version#zandrelle }"

# Starts the installed launcher from an unrelated folder, as a desktop would; sets game_pid. In a
# sanitizer build, leaks that system libraries (D-Bus, the GL driver) keep until exit are not ours.
start_game() {
  mkdir -p "$work/elsewhere"
  (cd "$work/elsewhere" && SDL_AUDIODRIVER=dummy ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} \
    exec "$prefix/bin/zandrelle" >"$work/game.out" 2>&1) &
  game_pid=$!
  find_window "$game_pid"
}

# Holds Escape until the program ends; fails unless it ends with status 0.
quit_game() {
  local _ status
  xdotool keydown Escape
  for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
  xdotool keyup Escape
  kill -0 "$game_pid" 2>/dev/null && fail "the game still runs 10 s after Escape"
  wait "$game_pid"
  status=$?
  game_pid=""
  [ "$status" -eq 0 ] || fail "the game ended with status $status: $(cat "$work/game.out")"
}

start_display

if [ "$mode" = window ]; then
  export HOME=$work/home
  unset XDG_DATA_HOME
  folder=$HOME/.local/share/zandrelle
  start_game
  [ -L "$folder/DATA" ] && [ "$(readlink -f "$folder/DATA")" = "$(readlink -f "$data")" ] ||
    fail "the per-user folder $folder has no DATA link to the installed DATA"

  # The logo gives way to the title after about five seconds.
  title_shows "$work/title.png" 30 || fail "the title never showed"
  echo "title shown"

  # Z opens the menu, Z again starts a game (the menu opens on its first entry).
  tap z
  tap z
  # The play scene: the head-up display's score label at the top left.
  wait_for_picture "$work/play.png" items 0 0 100 20 0 4 10 ||
    fail "no game started after Z, Z (last screenshot: $work/play.png)"
  echo "play scene shown"

  # Fire for a while. The game renews its frame-rate figure every 60 frames, so screenshots a
  # second apart give separate readings; they are held to 59-63 below.
  xdotool keydown z
  sleep 2
  readings=()
  for i in 1 2 3 4 5 6 7; do
    snap "$work/play$i.png"
    readings+=("$(read_frame_rate "$work/play$i.png")")
    sleep 1
  done
  score=$(read_score "$work/play7.png")
  xdotool keyup z
  echo "frame rates shown: ${readings[*]}; score shown: $score"
  quit_game
  echo "Escape ended the game with status 0"

  readable=()
  for r in "${readings[@]}"; do
    case $r in *'?'*) ;; *) readable+=("$r") ;; esac
  done
  [ "${#readable[@]}" -ge 3 ] || fail "the frame rate could not be read: ${readings[*]}"
  # The pacer must hold the display's 60 Hz: never faster (no reading above 63), and at the rate
  # whenever nothing else holds the processor (the best reading within 59-63). A busy machine can
  # only pull single readings down, so they are not held to the range one by one.
  best=$(printf '%s\n' "${readable[@]}" | sort -n | tail -n 1)
  echo "best frame rate shown: $best"
  if [ "${ZANDRELLE_CHECK_FRAME_RATE:-1}" = 1 ]; then
    awk -v r="$best" 'BEGIN { exit !(r >= 59.0 && r <= 63.0) }' ||
      fail "the game shows $best frames per second at best (readings ${readable[*]})"
  else
    echo "(a Debug or sanitizer build: the frame rate is not held to 59-63)"
  fi
  # A new game starts at power 0, where nothing but shots that hit can score: a score shows that
  # the held Z fired.
  case $score in *'?'*) fail "the score could not be read: $score" ;; esac
  [ "$((10#$score))" -gt 0 ] || fail "firing for 9 s scored nothing"
  [ -z "$(ls -A "$work/elsewhere")" ] || fail "the game wrote into the folder it was started from"
  exit 0
fi

if [ "$mode" = save ]; then
  export HOME=$work/home
  export XDG_DATA_HOME=$work/xdg
  mkdir -p "$HOME"
  folder=$XDG_DATA_HOME/zandrelle
  # A stale DATA link from an older installation, and a file of the player's own.
  mkdir -p "$folder" "$work/old-data"
  touch "$work/old-data/keep"
  ln -s "$work/old-data" "$folder/DATA"
  echo "my notes" >"$folder/notes.txt"

  # Run 1: title, menu, down twice to the configuration, the frame-rate display off, back.
  start_game
  title_shows "$work/title.png" 30 || fail "the title never showed"
  tap z
  tap Down
  tap Down
  tap z
  wait_for_picture "$work/config.png" config 0 0 240 56 390 15 10 ||
    fail "the configuration screen never showed"
  tap Down
  tap Down
  tap Down
  tap Right
  tap x
  title_shows "$work/title2.png" 10 || fail "the title did not come back"
  quit_game
  [ "$(readlink -f "$folder/DATA")" = "$(readlink -f "$data")" ] ||
    fail "the stale DATA link was not renewed"
  [ "$(ls -A "$work/old-data")" = keep ] || fail "the launcher wrote through the stale DATA link"
  [ "$(cat "$folder/notes.txt")" = "my notes" ] || fail "the player's own file was changed"
  save=$folder/save.dat
  [ -f "$save" ] || fail "no save.dat in the per-user folder $folder"
  [ "$(stat -c %s "$save")" -eq 456 ] || fail "save.dat is $(stat -c %s "$save") bytes"
  frameRateByte() { od -An -tu1 -j446 -N1 "$save" | tr -d ' '; }
  [ "$(frameRateByte)" = 0 ] || fail "save.dat does not hold the frame-rate display switched off"
  [ -z "$(find "$HOME" "$work/elsewhere" -name save.dat)" ] ||
    fail "a save.dat was written elsewhere"
  first=$(stat -c %i "$save")
  echo "run 1 wrote save.dat with the frame-rate display off"

  # Run 2: into the configuration and straight back, which writes the live settings again: they
  # still say "off" only if this run read run 1's file.
  start_game
  title_shows "$work/title3.png" 30 || fail "the title never showed in the second run"
  tap z
  tap Down
  tap Down
  tap z
  wait_for_picture "$work/config2.png" config 0 0 240 56 390 15 10 ||
    fail "the configuration screen never showed in the second run"
  tap x
  title_shows "$work/title4.png" 10 || fail "the title did not come back in the second run"
  quit_game
  [ "$(stat -c %i "$save")" != "$first" ] || fail "the second run did not write save.dat again"
  [ "$(frameRateByte)" = 0 ] || fail "the second run did not keep the first run's settings"
  echo "run 2 read and kept save.dat"
  exit 0
fi

fail "unknown mode $mode"
