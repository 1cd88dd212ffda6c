#!/usr/bin/env bash
# End to end: a real khela-server on a free loopback port and the game headless,
# driven by scripts: register and see 50 coins in the menu, sign out, sign in again,
# a wrong password shows "Wrong Password"; then a phone sign-in with the code read
# from the server's text-message outbox shows 250; then an account whose registration
# was cut after the account was made (no record) signs in and gets its record and its
# 50 coins. Every process started here is stopped on exit.
set -euo pipefail
SERVER=$1
GAME=$2
HERE=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/khela-accounts-e2e-XXXXXX")
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; echo "--- server log ---" >&2; cat "$work/server.log" >&2 || true; exit 1; }

# Port 0: the system picks a free port; the ready line names it.
"$SERVER" --listen "127.0.0.1:0" --data-dir "$work/server" >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 1 100); do
  grep -q "ready on" "$work/server.log" 2>/dev/null && break
  sleep 0.1
done
grep -q "ready on" "$work/server.log" || fail "server did not get ready"
port=$(sed -n 's/.*ready on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/server.log" | head -n1)
[ -n "$port" ] || fail "no port in the ready line"

run_game() {  # data folder, script
  timeout 120 "$GAME" --headless --server "http://127.0.0.1:$port" --data-dir "$1" --script "$2" \
    >"$work/game.log" 2>&1 || { cat "$work/game.log" >&2; fail "script $(basename "$2")"; }
}

run_game "$work/device1" "$HERE/register.jsonl"
sed "s#@SMS@#$work/server/outbox/sms#" "$HERE/phone.jsonl" >"$work/phone.jsonl"
run_game "$work/device2" "$work/phone.jsonl"
# The account alone, as a registration cut before the record was written leaves it.
curl -fsS -X POST -H 'Content-Type: application/json' \
  --data '{"email":"cut@example.com","password":"secret123"}' "http://127.0.0.1:$port/auth/signup" >/dev/null ||
  fail "sign-up over HTTP"
run_game "$work/device3" "$HERE/cut_registration.jsonl"
echo "accounts end to end: ok"
