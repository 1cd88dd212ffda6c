#!/usr/bin/env bash
# Idle signed-in connections: CONNECTIONS WebSockets to one khela-server of its own
# (127.0.0.1, a free port, a fresh data folder), from source addresses 127.0.0.2 to
# 127.0.0.251, each signed in by resuming the token of one of ACCOUNTS accounts signed
# up first. Reports the connections open and refused, the server's resident memory
# before and with them (and so per connection), and /health latency p50/p99 over 200
# requests while they are held.
#
# A process here may hold at most 20,000 descriptors (the hard limit), the server one
# per connection and the generator another: CONNECTIONS up to about 19,900.
#
# Usage: run_idle.sh SERVER [CONNECTIONS] [ACCOUNTS]     (defaults 19000 and 10)
#   IDLE_NODE_MODULES  a node_modules folder with `ws` (default: bench/peers/install's,
#                      /tmp/khela-peers/node_modules)
set -euo pipefail
SERVER=$1
CONNECTIONS=${2:-19000}
ACCOUNTS=${3:-10}
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../../tests/support/e2e_lib.sh"
e2e_init idle
export NODE_PATH=${IDLE_NODE_MODULES:-/tmp/khela-peers/node_modules}
[ -d "$NODE_PATH/ws" ] || fail "no ws in $NODE_PATH: run bench/peers/install (or set IDLE_NODE_MODULES)"
ulimit -n "$(ulimit -Hn)"

rss_kb() { awk '/^VmRSS/ { print $2 }' "/proc/$server_pid/status"; }
fds() { ls "/proc/$server_pid/fd" | wc -l; }
health() {
  local i
  for ((i = 0; i < 200; i++)); do curl -s -o /dev/null -w '%{time_total}\n' "$base/health"; done |
    sort -n | awk '{ t[NR] = $1 } END { printf "p50 %.2f ms, p99 %.2f ms", t[int(NR * 0.5)] * 1000, t[int(NR * 0.99)] * 1000 }'
}

e2e_start_server "$SERVER" "$work/server.log" --data-dir "$work/server" --sign-ups-per-address $((ACCOUNTS * 2))
sleep 1
rss0=$(rss_kb)
health0=$(health)
mkfifo "$work/hold"
node "$HERE/idle_connections.cjs" "$port" "$CONNECTIONS" "$ACCOUNTS" <"$work/hold" >"$work/idle.log" 2>&1 &
gen=$!
e2e_track "$gen"
exec {hold}>"$work/hold"
await_line "$work/idle.log" '^\{' 600 || fail "the connections did not all open"
sleep 2
rss1=$(rss_kb)
open=$(sed -n 's/.*"open":\([0-9]*\).*/\1/p' "$work/idle.log")
health1=$(health)
echo "idle: $(head -n1 "$work/idle.log")"
echo "  server:  $(fds) descriptors open; resident $((rss0 / 1024)) MiB before, $((rss1 / 1024)) MiB with the connections"
awk -v a="$rss0" -v b="$rss1" -v n="$open" 'BEGIN { if (n > 0) printf "  per connection: %.2f KiB resident\n", (b - a) / n }'
echo "  /health: before $health0; with the connections $health1"
exec {hold}>&-
wait "$gen" || true
