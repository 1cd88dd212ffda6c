#!/usr/bin/env bash
# End to end: a real khela-server on a free loopback port and two headless room peers
# (separate processes) that meet in a room and exchange calls through the relay.
# Every wait is bounded; every process started here is stopped on exit.
set -euo pipefail
SERVER=$1
PEER=$2
FREEPORT=$3

work=$(mktemp -d "${TMPDIR:-/tmp}/khela-rooms-e2e-XXXXXX")
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; for f in "$work"/*.log; do echo "--- $f" >&2; cat "$f" >&2; done; exit 1; }

port=$("$FREEPORT" free-port)
"$SERVER" --listen "127.0.0.1:$port" --data-dir "$work/data" >"$work/server.log" 2>&1 &
pids+=($!)
grep -q -m1 -e "ready on" < <(timeout 10 tail -n +1 -F "$work/server.log" 2>/dev/null) || fail "server did not get ready"

url="ws://127.0.0.1:$port"
timeout 60 "$PEER" host "$url" host@example.com E2EROOM0001 100 >"$work/host.log" 2>&1 &
host=$!
pids+=($host)
timeout 60 "$PEER" guest "$url" guest@example.com E2EROOM0001 100 >"$work/guest.log" 2>&1 &
guest=$!
pids+=($guest)
wait "$host" || fail "host peer failed"
wait "$guest" || fail "guest peer failed"
grep -q "^OK host 100 calls" "$work/host.log" || fail "host did not report OK"
grep -q "^OK guest 100 calls" "$work/guest.log" || fail "guest did not report OK"

# The server counted the relayed calls, and the room is gone.
metrics=$(curl -sS -f --max-time 10 "http://127.0.0.1:$port/metrics") || fail "GET /metrics"
grep -q '^khela_room_calls_relayed_total 200$' <<<"$metrics" || fail "relayed count: $(grep khela_room_calls_relayed <<<"$metrics")"
grep -q '^khela_rooms 0$' <<<"$metrics" || fail "rooms left behind: $(grep '^khela_rooms ' <<<"$metrics")"
cat "$work/host.log" "$work/guest.log"
echo "rooms e2e: OK"
