#!/usr/bin/env bash
# The Debian package as a player meets it. CPack makes it from this build (stripped, dependencies
# from dpkg-shlibdeps); lintian finds no error in it; it holds the game in Debian's places for games
# with its copyright and changelog; unpacked with `dpkg-deb -x` into a scratch root (not installed),
# its desktop entry and metainfo validate and the desktop takes .zrp files (by name or by their
# first bytes) for the replay type that the game's entry opens; its launcher starts the game under
# Xvfb with a scratch HOME: the title shows, F12 writes a screenshot, the configuration screen and
# back writes save.dat, and Escape ends the program with status 0, leaving the per-user folder with
# its DATA link, save.dat and the screenshot; a replay named relative to where the launcher was
# started opens in the theatre.
# Usage: package_test.sh BUILD_DIR SCREEN_PROBE.   Exit 77: skipped (no DATA, or tools missing).
set -uo pipefail
build=$1
probe=$2
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }

[ -f "$build/DATA/items.bmp" ] || skip "no DATA in $build (build the assets target first)"
[ -x "$build/zandrelle" ] || skip "the game is not built in $build"
[ -f "$build/icons/.stamp" ] || skip "the icons are not drawn in $build (build the icons target)"
[ -f "$build/CPackConfig.cmake" ] || skip "no CPack configuration in $build"
[ -x "$probe" ] || skip "the screen probe is not built ($probe)"
for tool in cpack dpkg-deb dpkg-shlibdeps readelf lintian Xvfb xdotool import convert \
  desktop-file-validate appstreamcli update-mime-database update-desktop-database xdg-mime gio; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps.sh test)"
done

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null && wait "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  # ZANDRELLE_PACKAGE_TEST_KEEP=DIR keeps the package, lintian's report and the screenshots.
  if [ -n "${ZANDRELLE_PACKAGE_TEST_KEEP:-}" ]; then
    cp "$work"/*.deb "$work"/*.png "$work"/lintian.txt "$ZANDRELLE_PACKAGE_TEST_KEEP"/ 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# --- The package. ---
cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(tail -20 "$work/cpack.log")"
debs=("$work"/zandrelle_*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single zandrelle_*.deb: $(ls "$work")"
deb=${debs[0]}
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

field() { dpkg-deb -f "$deb" "$1"; }
version=$(field Version)
[ "$(field Package)" = zandrelle ] || fail "the package is named '$(field Package)'"
[ "$(field Section)" = games ] || fail "the package's section is '$(field Section)'"
depends=$(field Depends)
echo "Depends: $depends"
# Found in the binary by dpkg-shlibdeps, with the versions it needs.
for lib in libc6 libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0 libpng16-16; do
  case ", $depends," in *", $lib ("*) ;; *) fail "Depends names no $lib (with a version): $depends" ;; esac
done
case ", $depends," in *", fonts-dejavu-core,"*) ;; *) fail "Depends names no fonts-dejavu-core" ;; esac

# lintian: no error (warnings and notes are reported, not failed).
lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1
status=$?
echo "lintian (status $status):"
sed 's/^/  /' "$work/lintian.txt"
[ "$status" -eq 0 ] || fail "lintian reports errors"

# --- Its files: Debian's places for games, and nothing from the build. ---
dpkg-deb -c "$deb" >"$work/contents.txt" || fail "dpkg-deb -c failed"
root=$work/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
data=$root/usr/share/games/zandrelle/DATA
for f in usr/games/zandrelle usr/lib/games/zandrelle/zandrelle; do
  [ -f "$root/$f" ] && [ -x "$root/$f" ] || fail "$f is not in the package as a program"
done
[ -f "$data/items.bmp" ] || fail "DATA is not under /usr/share/games/zandrelle"
[ ! -e "$data/.stamp" ] || fail "the build's stamp file is in the package"
cmp -s "$build/DATA/items.bmp" "$data/items.bmp" || fail "the packaged DATA differs from the build's"
for f in applications/io.zandrelle.Zandrelle.desktop metainfo/io.zandrelle.Zandrelle.metainfo.xml \
  icons/hicolor/256x256/apps/zandrelle.png man/man6/zandrelle.6.gz doc/zandrelle/copyright \
  doc/zandrelle/changelog.gz; do
  [ -f "$root/usr/share/$f" ] || fail "/usr/share/$f is not in the package"
done
zcat "$root/usr/share/doc/zandrelle/changelog.gz" | head -n1 | grep -q "^zandrelle ($version) " ||
  fail "the changelog does not start with version $version"
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/io.zandrelle.Zandrelle.metainfo.xml" ||
  fail "the metainfo lists no release $version"
readelf -S "$root/usr/lib/games/zandrelle/zandrelle" | grep -q '\.symtab' && fail "the program is not stripped"
[ -z "$(find "$root" -name 'zandrelle-headless' -o -name '*.a' -o -name 'assetgen')" ] ||
  fail "the package holds build tools"

# What the desktop reads of it validates clean.
desktop-file-validate "$root/usr/share/applications/io.zandrelle.Zandrelle.desktop" ||
  fail "desktop-file-validate finds fault with the desktop entry"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/io.zandrelle.Zandrelle.metainfo.xml" \
  >"$work/appstream.txt" 2>&1 || fail "appstreamcli validate: $(cat "$work/appstream.txt")"
for size in 16 32 48 64 128 256; do
  [ -f "$root/usr/share/icons/hicolor/${size}x$size/mimetypes/application-x-zandrelle-replay.png" ] ||
    fail "no ${size}x$size replay icon in the package"
done

# The replay type as the desktop knows it once the package is in place (Debian's triggers run
# update-mime-database and update-desktop-database on install; here on the unpacked tree, which
# XDG_DATA_DIRS puts before the system's): a .zrp, and a replay saved under another name, are of
# the replay type, and the game's desktop entry opens it.
update-mime-database "$root/usr/share/mime" >/dev/null 2>&1 || fail "update-mime-database failed"
update-desktop-database "$root/usr/share/applications" || fail "update-desktop-database failed"
cp "$here/../replays/level1-60hz-name-entry.zrp" "$work/game.zrp"
cp "$work/game.zrp" "$work/downloaded"
for file in game.zrp downloaded; do
  type=$(HOME=$work/mime-home XDG_CURRENT_DESKTOP=GNOME XDG_DATA_DIRS="$root/usr/share:/usr/share" \
    xdg-mime query filetype "$work/$file")
  [ "$type" = application/x-zandrelle-replay ] || fail "xdg-mime takes $file for '$type'"
done
default=$(HOME=$work/mime-home XDG_DATA_DIRS="$root/usr/share:/usr/share" \
  xdg-mime query default application/x-zandrelle-replay)
[ "$default" = io.zandrelle.Zandrelle.desktop ] || fail "the replay type opens with '$default'"
echo "replay type: application/x-zandrelle-replay, opened by $default"

# The unpacked launcher names the version, as the program does.
[ "$(HOME=$work/version-home "$root/usr/games/zandrelle" --version)" = "zandrelle $version" ] ||
  fail "the unpacked launcher's --version does not say zandrelle $version"

# --- The unpacked game, started as a player would. ---
find "$root" -printf '%p %s %T@\n' | sort >"$work/root-before.txt"
# shellcheck source=../install/screen.sh
. "$here/../install/screen.sh"
start_display
export HOME=$work/home
unset XDG_DATA_HOME
folder=$HOME/.local/share/zandrelle
mkdir -p "$work/elsewhere"
(cd "$work/elsewhere" && SDL_AUDIODRIVER=dummy exec "$root/usr/games/zandrelle" >"$work/game.out" 2>&1) &
game_pid=$!
find_window "$game_pid"

# The logo gives way to the title after about five seconds.
shown=0
for _ in $(seq 120); do
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended: $(cat "$work/game.out")"
  snap "$work/title.png"
  if shows_picture "$work/title.png" GAMETITLE 0 0 640 240 0 50; then shown=1; break; fi
  sleep 0.25
done
[ "$shown" = 1 ] || fail "the title never showed (last screenshot: $work/title.png)"
echo "title shown"

# F12: a screenshot into the per-user folder.
tap F12
for _ in $(seq 40); do
  [ -n "$(ls "$folder"/screenshots/*.png 2>/dev/null)" ] && break
  sleep 0.1
done
[ -n "$(ls "$folder"/screenshots/*.png 2>/dev/null)" ] || fail "F12 wrote no screenshot into $folder"

# Menu, down twice to the configuration, and back to the title: save.dat is written.
tap z
tap Down
tap Down
tap z
shown=0
for _ in $(seq 40); do
  snap "$work/config.png"
  if shows_picture "$work/config.png" config 0 0 240 56 390 15; then shown=1; break; fi
  sleep 0.25
done
[ "$shown" = 1 ] || fail "the configuration screen never showed (last screenshot: $work/config.png)"
tap x
for _ in $(seq 40); do
  [ -f "$folder/save.dat" ] && break
  sleep 0.25
done

# Escape, held until the program ends.
xdotool keydown Escape
for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
xdotool keyup Escape
kill -0 "$game_pid" 2>/dev/null && fail "the game still runs 10 s after Escape"
wait "$game_pid"
status=$?
game_pid=""
[ "$status" -eq 0 ] || fail "the game ended with status $status: $(cat "$work/game.out")"
echo "Escape ended the game with status 0"

# The per-user folder: the link to the unpacked DATA, save.dat, the screenshot; nothing elsewhere.
[ -L "$folder/DATA" ] && [ "$(readlink -f "$folder/DATA")" = "$(readlink -f "$data")" ] ||
  fail "the per-user folder has no DATA link to the unpacked DATA"
[ -f "$folder/save.dat" ] && [ "$(stat -c %s "$folder/save.dat")" -eq 456 ] ||
  fail "no 456-byte save.dat in the per-user folder: $(ls -la "$folder")"
[ -z "$(ls -A "$work/elsewhere")" ] || fail "the game wrote into the folder it was started from"
find "$root" -printf '%p %s %T@\n' | sort | cmp -s - "$work/root-before.txt" ||
  fail "the game changed the unpacked tree"
echo "per-user folder: $(cd "$folder" && ls -A | tr '\n' ' ')"

# A replay named relative to where the launcher was started opens in the theatre: its REPLAY badge.
cp "$work/game.zrp" "$work/elsewhere/game.zrp"
(cd "$work/elsewhere" && SDL_AUDIODRIVER=dummy exec "$root/usr/games/zandrelle" game.zrp \
  >"$work/game.out" 2>&1) &
game_pid=$!
find_window "$game_pid"
wait_for_picture "$work/theatre.png" replay_badge 0 0 112 32 4 396 30 ||
  fail "zandrelle game.zrp did not show the replay (last screenshot: $work/theatre.png)"
xdotool keydown Escape
for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
xdotool keyup Escape
wait "$game_pid"
status=$?
game_pid=""
[ "$status" -eq 0 ] || fail "the replay ended with status $status: $(cat "$work/game.out")"
echo "zandrelle game.zrp: the theatre showed the replay"
exit 0
