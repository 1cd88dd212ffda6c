#!/usr/bin/env bash
# End to end: a real khela-server on a free loopback port and two headless room peers
# (separate processes) that meet in a room and exchange calls through the relay.
# Every wait is bounded; every process started here is stopped on exit.
set -euo pipefail
SERVER=$1
PEER=$2
FREEPORT=$3

source "$(dirname "$0")/../../support/e2e_lib.sh"
e2e_init rooms
port=$("$FREEPORT" free-port)
e2e_start_server "$SERVER" "$work/server.log" --data-dir "$work/data"

url="ws://127.0.0.1:$port"
timeout 60 "$PEER" host "$url" host@example.com E2EROOM0001 100 >"$work/host.log" 2>&1 &
host=$!
e2e_track "$host"
timeout 60 "$PEER" guest "$url" guest@example.com E2EROOM0001 100 >"$work/guest.log" 2>&1 &
guest=$!
e2e_track "$guest"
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
