#!/usr/bin/env bash
# Two khela-server nodes on one PostgreSQL store, joined by one nats-server:
#   1. a value listener, a child listener and an event stream (SSE) on node A hear
#      writes made through node B;
#   2. NATS killed: writes through B still succeed, then B is killed too, so nothing B
#      held back can tell A; NATS started again: every listener on A ends at the latest
#      value (A reads its watched nodes again itself), and writes through a restarted B
#      reach A again;
#   3. a sign-out through B closes the event stream A serves for that token;
#   4. both nodes stop cleanly on SIGTERM with their NATS links up.
# Starts its own PostgreSQL (as the postgres user, in a scratch folder only its Unix
# socket leads to) and nats-server on loopback; removes everything on exit. Needs root
# (runuser), PostgreSQL 15 and nats-server: without them it exits 77 (skipped).
set -euo pipefail
SERVER=$1
CLIENT=$2
pg_bin=/usr/lib/postgresql/15/bin

if [ "$(id -u)" -ne 0 ] || [ ! -x "$pg_bin/initdb" ] || ! command -v nats-server >/dev/null; then
  echo "skipped: needs root, PostgreSQL 15 and nats-server (scripts/bootstrap installs them)"
  exit 77
fi

source "$(dirname "$0")/../support/e2e_lib.sh"
e2e_init cluster-two-nodes

stop_postgres() {
  if [ -f "$work/pg/postmaster.pid" ]; then
    runuser -u postgres -- "$pg_bin/pg_ctl" -D "$work/pg" -m immediate -w stop >/dev/null 2>&1 || true
  fi
}
trap 'stop_postgres; e2e_cleanup' EXIT

# The store.
chmod 755 "$work"
mkdir "$work/pg" "$work/pgsock" && chown postgres "$work/pg" "$work/pgsock" && chmod 700 "$work/pg"
runuser -u postgres -- "$pg_bin/initdb" -D "$work/pg" -A trust -U postgres --no-sync >/dev/null
runuser -u postgres -- "$pg_bin/pg_ctl" -D "$work/pg" -l "$work/pgsock/postgres.log" -w \
  -o "-c listen_addresses='' -c unix_socket_directories='$work/pgsock' -c fsync=off" start >/dev/null
db="postgresql://postgres@/postgres?host=$work/pgsock"

# The bus.
nats_port=$("$CLIENT" free-port)
start_nats() {
  nats-server -a 127.0.0.1 -p "$nats_port" >>"$work/nats.log" 2>&1 &
  nats_pid=$!
  e2e_track "$nats_pid"
  await_line "$work/nats.log" "Server is ready" 20 || fail "nats-server did not get ready"
}
start_nats

# The nodes: each its own data folder, the same store and bus.
unset port
e2e_start_server "$SERVER" "$work/a.log" --data-dir "$work/a" --db "$db" --nats "nats://127.0.0.1:$nats_port"
url_a=$url
port_a=$port
pid_a=$server_pid
unset port
e2e_start_server "$SERVER" "$work/b.log" --data-dir "$work/b" --db "$db" --nats "nats://127.0.0.1:$nats_port"
url_b=$url

# One player, signed up through B and signed in through A.
out=$(timeout 30 "$CLIENT" signup "$url_b" "$work/app-b" two@example.com secret123 "Two Nodes") || fail "signup: $out"
player=$(sed -n 's/^PLAYER //p' <<<"$out")
out=$(timeout 30 "$CLIENT" signin "$url_a" "$work/app-a" two@example.com secret123) || fail "signin on A: $out"
set_on_b() { timeout 30 "$CLIENT" set "$url_b" "$work/app-b" "$1" "$2" >/dev/null || fail "set $1 through B"; }

set_on_b Status '"first"'
set_on_b Items/a 1
timeout 120 "$CLIENT" listen "$url_a" "$work/app-a" Status 110 >"$work/values.txt" 2>"$work/listen.err" &
e2e_track $!
timeout 120 "$CLIENT" children "$url_a" "$work/app-a" Items 110 >"$work/children.txt" 2>"$work/children.err" &
e2e_track $!
umask 077
printf 'Authorization: Bearer %s\n' "$(cat "$work/app-a/credentials")" >"$work/auth.hdr"
curl -sS -N --max-time 120 -H @"$work/auth.hdr" -H 'Accept: text/event-stream' \
  "http://127.0.0.1:$port_a/db/users/$player/Status" >"$work/sse.txt" 2>"$work/sse.err" &
e2e_track $!
await_line "$work/sse.txt" '^event: value' 20 || fail "no first event on A's stream: $(cat "$work/sse.err")"
await_line "$work/values.txt" '^VALUE "first"$' 20 || fail "no first value on A: $(cat "$work/values.txt")"
await_line "$work/children.txt" '^ADDED a 1$' 20 || fail "no first child on A: $(cat "$work/children.txt")"

# 1. Writes through B reach A's listeners.
set_on_b Status '"from B"'
await_line "$work/values.txt" '^VALUE "from B"$' 20 || fail "A did not hear B's write: $(cat "$work/values.txt")"
await_line "$work/sse.txt" 'from B' 20 || fail "A's event stream did not hear B's write: $(cat "$work/sse.txt")"
set_on_b Items/b 2
set_on_b Items/a 3
await_line "$work/children.txt" '^ADDED b 2$' 20 || fail "A's child listener missed B's new child"
await_line "$work/children.txt" '^CHANGED a 3$' 20 || fail "A's child listener missed B's change"

# A sign-out through B ends the token's event stream on A.
printf 'Authorization: Bearer %s\n' "$(cat "$work/app-b/credentials")" >"$work/auth-b.hdr"
curl -sS -N --max-time 120 -H @"$work/auth-b.hdr" -H 'Accept: text/event-stream' \
  "http://127.0.0.1:$port_a/db/users/$player/Status" >"$work/sse-b.txt" 2>"$work/sse-b.err" &
stream_b=$!
e2e_track "$stream_b"
await_line "$work/sse-b.txt" '^event: value' 20 || fail "no first event on A's stream of B's token"
out=$(timeout 30 "$CLIENT" signout "$url_b" "$work/app-b") || fail "sign-out through B: $out"
timeout 20 tail --pid="$stream_b" -f /dev/null || fail "A's stream of the signed-out token stayed open"
out=$(timeout 30 "$CLIENT" signin "$url_b" "$work/app-b" two@example.com secret123) || fail "signin on B again: $out"

# 2. NATS dies; B's writes are stored but cannot be told; NATS comes back and A catches up.
kill -9 "$nats_pid"
wait "$nats_pid" 2>/dev/null || true
for k in 1 2 3; do set_on_b Status "\"while down $k\""; done
set_on_b Items/c 4
set_on_b Items/b null
kill -9 "$server_pid"
wait "$server_pid" 2>/dev/null || true
start_nats
await_line "$work/values.txt" '^VALUE "while down 3"$' 20 || fail "A's value listener did not end at the latest value: $(cat "$work/values.txt")"
await_line "$work/children.txt" '^ADDED c 4$' 20 || fail "A's child listener missed the child added while NATS was down"
await_line "$work/children.txt" '^REMOVED b ' 20 || fail "A's child listener missed the child removed while NATS was down"
unset port
e2e_start_server "$SERVER" "$work/b2.log" --data-dir "$work/b" --db "$db" --nats "nats://127.0.0.1:$nats_port"
url_b=$url
set_on_b Status '"after"'
await_line "$work/values.txt" '^VALUE "after"$' 20 || fail "A did not hear B's write once NATS was back"
await_line "$work/sse.txt" 'while down 3' 20 || fail "A's event stream did not end at the latest value: $(cat "$work/sse.txt")"

# A listener hears each value once: no value arrived twice in a row.
[ -z "$(uniq -d "$work/values.txt")" ] || fail "a value was sent twice: $(cat "$work/values.txt")"
grep -q "the NATS link is back" "$work/a.log" || fail "A did not say it read its watched nodes again"
# 4. A clean stop, with the bus linked and listeners open.
for pid in "$pid_a" "$server_pid"; do
  kill -TERM "$pid"
  code=0
  timeout 20 tail --pid="$pid" -f /dev/null || fail "a node did not stop on SIGTERM"
  wait "$pid" || code=$?
  [ "$code" = 0 ] || fail "a node stopped with exit code $code"
done
echo "two nodes: ok"
