#!/usr/bin/env bash
# End to end: `khela-server admin set` while a real khela-server runs reaches a
# listener open at the time (an event stream of the player's node), and the
# operator socket goes away when the server stops.
# Every wait is bounded; every process started here is stopped on exit.
set -euo pipefail
SERVER=$1
CLIENT=$2

source "$(dirname "$0")/../../support/e2e_lib.sh"
e2e_init operator

port=$("$CLIENT" free-port)
data="$work/data"
app="$work/app"
e2e_start_server "$SERVER" "$work/server.log" --data-dir "$data" --public-url "http://127.0.0.1:$port"

out=$(timeout 30 "$CLIENT" signup "$url" "$app" operator@example.com secret123 "Op Player") || fail "signup: $out"
player=$(sed -n 's/^PLAYER //p' <<<"$out")
[ -n "$player" ] || fail "no player id in: $out"
umask 077
printf 'Authorization: Bearer %s\n' "$(cat "$app/credentials")" >"$work/auth.hdr"

curl -sS -N --max-time 20 -H @"$work/auth.hdr" -H 'Accept: text/event-stream' \
  "$base/db/users/$player/Gift" >"$work/sse.txt" 2>"$work/sse.err" &
e2e_track $!
await_line "$work/sse.txt" '^event: value' 10 || fail "no first event"

out=$(timeout 30 "$SERVER" admin set "users/$player/Gift" '"a hat from the operator"' --data-dir "$data") ||
  fail "admin set: $out"
[[ $out == *"running server"* ]] || fail "admin set did not go through the running server: $out"
await_line "$work/sse.txt" 'a hat from the operator' 10 || fail "the listener did not hear the operator's write"

# The server's checks hold on its side: a balance never moves by an operator write.
if timeout 30 "$SERVER" admin set "users/$player/CoinData" '"5000"' --data-dir "$data" 2>"$work/refused.txt"; then
  fail "an operator write changed a balance"
fi
grep -q balance "$work/refused.txt" || fail "the refusal does not say why: $(cat "$work/refused.txt")"

kill -TERM "$server_pid"
wait "$server_pid" || true
[ ! -e "$data/operator.sock" ] || fail "the operator socket outlived the server"
echo "operator e2e passed"
