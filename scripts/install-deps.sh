#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the game need, when missing.
# Usage: scripts/install-deps.sh [game|board|test]
# Knows Debian 12 (bookworm) and 13 (trixie). Elsewhere it tries the same names through apt and
# says which of them the system's package lists do not have, installing nothing then.
set -euo pipefail
mode=${1:-test}
case "$mode" in game|board|test) ;; *) echo "usage: scripts/install-deps.sh [game|board|test]" >&2; exit 2 ;; esac

pkgs=(build-essential cmake pkg-config
      libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev fonts-dejavu-core
      libjpeg62-turbo-dev libfreetype-dev libmp3lame-dev libpng-dev zlib1g-dev
      libcurl4-openssl-dev nlohmann-json3-dev)  # sending replays to a score board, reading its answers
if [ "$mode" = board ] || [ "$mode" = test ]; then
  # The score board (server/): HTTP, SQLite, PostgreSQL's client, SHA-256.
  pkgs+=(libcpp-httplib-dev libsqlite3-dev libpq-dev libssl-dev)
fi
if [ "$mode" = test ]; then
  # The board's tests: a PostgreSQL server of their own, a real browser; its benchmark's client.
  pkgs+=(postgresql chromium chromium-driver wrk)
  pkgs+=(libgtest-dev libgmock-dev libbenchmark-dev libpixman-1-dev)
  pkgs+=(xvfb xdotool x11-utils imagemagick python3)  # the window tests
  # clang with the runtime of its sanitizers and libFuzzer (scripts/fuzz): libclang-rt-dev is the
  # release's own version (clang 14 on Debian 12, 19 on Debian 13).
  pkgs+=(clang libclang-rt-dev)
  pkgs+=(openbox)  # a window manager for the full-screen test
  pkgs+=(appstream desktop-file-utils)  # validating the installed desktop entry and metainfo
  pkgs+=(shared-mime-info xdg-utils libglib2.0-bin)  # the replay type as the desktop sees it
  pkgs+=(lintian)  # checking the Debian package
  pkgs+=(libxtst-dev libxrandr-dev)  # the latency benchmark's key presses and display modes
fi

# Which system this is: a known Debian release, or something the names above may not fit.
system="an unknown system (no /etc/os-release)"
known=0
if [ -r /etc/os-release ]; then
  # shellcheck disable=SC1091
  system=$(. /etc/os-release && echo "${PRETTY_NAME:-${ID:-unknown} ${VERSION_ID:-}}")
  case "$(. /etc/os-release && echo "${ID:-}:${VERSION_ID:-}")" in
    debian:12|debian:13) known=1 ;;
  esac
fi
if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
  echo "install-deps: $system has no apt-get and dpkg: install by hand what these Debian packages" \
       "hold: ${pkgs[*]}" >&2
  exit 1
fi
if [ "$known" = 0 ]; then
  echo "install-deps: this script knows Debian 12 and 13, not $system; trying Debian 12/13's" \
       "package names" >&2
fi

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -gt 0 ] || exit 0

SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
$SUDO apt-get update -qq
# Every name must have a candidate in the package lists, or nothing is installed.
unknown=()
for p in "${missing[@]}"; do
  candidate=$(apt-cache policy "$p" 2>/dev/null | sed -n 's/^ *Candidate: *//p')
  [ -n "$candidate" ] && [ "$candidate" != "(none)" ] || unknown+=("$p")
done
if [ ${#unknown[@]} -gt 0 ]; then
  echo "install-deps: $system's package lists have no ${unknown[*]}" >&2
  echo "install-deps: install what these hold by hand (or under the names this system uses)," \
       "then run this again; still missing: ${missing[*]}" >&2
  exit 1
fi
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
