#!/usr/bin/env bash
# End to end: a real khela-server on a free loopback port with a temporary data
# folder; a client signs up over WebSocket; curl reads the player's node over HTTP;
# an SSE stream sees a change; the server is killed with SIGKILL during writes and
# restarted, and every acknowledged write is still there.
# Every wait is bounded; every process started here is stopped on exit.
set -euo pipefail
SERVER=$1
CLIENT=$2

source "$(dirname "$0")/../support/e2e_lib.sh"
e2e_init server-client

port=$("$CLIENT" free-port)
data="$work/data"
app="$work/app"

start_server() {
  e2e_start_server "$SERVER" "$1" --data-dir "$data" --public-url "http://127.0.0.1:$port"
}

start_server "$work/server1.log"

# 1. Sign up over WebSocket through the game's client code.
out=$(timeout 30 "$CLIENT" signup "$url" "$app" e2e@example.com secret123 "E2E Player") || fail "signup: $out"
player=$(sed -n 's/^PLAYER //p' <<<"$out")
[ -n "$player" ] || fail "no player id in: $out"
[ "$(stat -c %a "$app/credentials")" = 600 ] || fail "credentials file mode is not 600"

# The kept session token, as an HTTP header in a private file (not on a command line).
umask 077
printf 'Authorization: Bearer %s\n' "$(cat "$app/credentials")" >"$work/auth.hdr"

# 2. curl reads the player's node over HTTP.
node=$(curl -sS -f --max-time 10 -H @"$work/auth.hdr" "$base/db/users/$player") || fail "GET node"
grep -q '"CoinData":"50"' <<<"$node" || fail "node lacks CoinData \"50\": $node"
grep -q '"Name":"E2E Player"' <<<"$node" || fail "node lacks the name: $node"
code=$(curl -s -o /dev/null -w '%{http_code}' --max-time 10 "$base/db/users/$player") || true
[ "$code" = 401 ] || fail "an unsigned GET answered $code, not 401"

# An upload is fetched back by its address with a plain GET (no session).
head -c 3000 /dev/urandom >"$work/pic.png"
out=$(timeout 30 "$CLIENT" upload "$url" "$app" "$work/pic.png" image/png) || fail "upload: $out"
address=$(sed -n 's/^URL //p' <<<"$out")
case "$address" in "$base"/files/*) ;; *) fail "unexpected download address: $address" ;; esac
ctype=$(curl -sS -f --max-time 10 -o "$work/pic.back" -w '%{content_type}' "$address") || fail "GET $address"
cmp -s "$work/pic.png" "$work/pic.back" || fail "downloaded bytes differ from the upload"
[ "$ctype" = image/png ] || fail "content type $ctype, not image/png"

# 3. An SSE stream sees a change.
curl -sS -N --max-time 20 -H @"$work/auth.hdr" -H 'Accept: text/event-stream' \
  "$base/db/users/$player/Status" >"$work/sse.txt" 2>"$work/sse.err" &
sse_pid=$!
e2e_track "$sse_pid"
await_line "$work/sse.txt" '^event: value' 10 || fail "no first SSE event"
out=$(timeout 30 "$CLIENT" set "$url" "$app" Status '"changed over ws"') || fail "set: $out"
await_line "$work/sse.txt" 'changed over ws' 10 || fail "SSE stream did not see the change: $(cat "$work/sse.txt")"
kill "$sse_pid" 2>/dev/null || true

# 4. SIGKILL during writes; every acknowledged write survives the restart.
timeout 60 "$CLIENT" writes "$url" "$app" 1000000 >"$work/acks.txt" 2>"$work/writes.err" &
writer_pid=$!
e2e_track "$writer_pid"
await_line "$work/acks.txt" '^ACK 200$' 30 || fail "writer made no progress: $(tail -3 "$work/acks.txt")"
kill -9 "$server_pid"
wait "$server_pid" 2>/dev/null || true
wait "$writer_pid" || fail "writer did not stop cleanly: $(tail -3 "$work/acks.txt") $(cat "$work/writes.err")"
grep -q '^STOP ' "$work/acks.txt" || fail "writer did not see the link drop"
acked=$(grep -c '^ACK ' "$work/acks.txt")

start_server "$work/server2.log"
out=$(timeout 30 "$CLIENT" check-acks "$url" "$app" "$work/acks.txt") || fail "after restart: $out"
[ "$out" = "OK $acked" ] || fail "expected OK $acked, got: $out"
last=$(grep '^ACK ' "$work/acks.txt" | tail -1 | cut -d' ' -f2)
val=$(curl -sS -f --max-time 10 -H @"$work/auth.hdr" "$base/db/users/$player/Writes/$last") || fail "GET last write"
[ "$val" = "$last" ] || fail "last acknowledged write reads $val over HTTP, not $last"

# 5. A clean stop on SIGTERM.
kill -TERM "$server_pid"
timeout 10 tail --pid="$server_pid" -f /dev/null || fail "server did not stop on SIGTERM"
echo "e2e ok: player $player, $acked acknowledged writes survived SIGKILL"
