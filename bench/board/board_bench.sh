#!/usr/bin/env bash
# The score board's benchmark (loopback only, bounded in time):
#  1. the board page and the JSON board with 100,000 entries on the board, 200 concurrent clients
#     (wrk, keep-alive connections, 10 s each): requests/s, p50, p99;
#  2. verification of real games of 1, 10 and 30 minutes (recorded here by the runner: the laser
#     held while the ship weaves, a bomb now and then, the ship never lost) in the board's sandbox:
#     the child's processor time (one core) and frames per second per core.
# usage: bench/board/board_bench.sh BUILD_DIR   (a build with -DZANDRELLE_BENCH=ON)
set -euo pipefail
build=$(cd "${1:?usage: board_bench.sh BUILD_DIR}" && pwd)
command -v wrk >/dev/null || { echo "board_bench: wrk is needed (apt-get install wrk)" >&2; exit 2; }
work=$(mktemp -d /tmp/zandrelle-board-bench-XXXXXX)
board_pid=""
cleanup() {
  [ -n "$board_pid" ] && kill "$board_pid" 2>/dev/null && wait "$board_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

echo "== board with 100,000 entries, 200 concurrent clients"
"$build/zandrelle-board" --data "$work/data" --fill-benchmark 100000 >/dev/null
"$build/zandrelle-board" --data "$work/data" --port 0 --request-rate 0 --http-threads 256 \
  >"$work/board.out" 2>"$work/board.log" &
board_pid=$!
for _ in $(seq 100); do grep -q "listening" "$work/board.out" 2>/dev/null && break; sleep 0.1; done
port=$(sed -n 's|.*127.0.0.1:\([0-9]*\)/.*|\1|p' "$work/board.out")
[ -n "$port" ] || { echo "board_bench: the board did not start" >&2; cat "$work/board.log" >&2; exit 1; }
for path in "/" "/api/v1/board" "/api/v1/board?page=1000&per_page=50"; do
  wrk -t2 -c200 -d10s --timeout 5s --latency "http://127.0.0.1:$port$path" >"$work/wrk.txt"
  rps=$(awk '/^Requests\/sec/ {print $2}' "$work/wrk.txt")
  p50=$(awk '$1 == "50%" {print $2}' "$work/wrk.txt")
  p99=$(awk '$1 == "99%" {print $2}' "$work/wrk.txt")
  errors=$(awk '/Non-2xx|Socket errors/' "$work/wrk.txt")
  printf '%-40s %10s req/s   p50 %-9s p99 %-9s %s\n' "$path" "$rps" "$p50" "$p99" "$errors"
done
kill "$board_pid"; wait "$board_pid" 2>/dev/null || true; board_pid=""

echo "== verification of real games"
mkdir -p "$work/games"
cp -r "$build/DATA" "$work/games/DATA"
for minutes in 1 10 30; do
  frames=$((287 + minutes * 3600))
  script="$work/games/weave-$minutes.txt"
  # Z on the title's prompt and on start, then the laser held, weaving, a bomb every 20 s.
  awk -v last="$frames" 'BEGIN {
    print "282 z"; print "286 z";
    for (f = 287; f < last; f += 45) {
      q = int(f / 45) % 4; v = int(f / 90) % 2 == 0 ? "up" : "down";
      h = q == 1 ? " right" : q == 3 ? " left" : "";
      print f "-" (f + 44) " z " v h;
    }
    for (f = 600; f < last; f += 1200) print f " c";
  }' >"$script"
  (cd "$work/games" && "$build/zandrelle-headless" --god --input "$script" --frames "$frames" \
     --record "game-$minutes-min.zrp" >/dev/null)
done
taskset -c 1 "$build/bench/bench_board_verify" "$build/zandrelle-headless" "$build/DATA" \
  "$work/games/game-1-min.zrp" "$work/games/game-10-min.zrp" "$work/games/game-30-min.zrp"
