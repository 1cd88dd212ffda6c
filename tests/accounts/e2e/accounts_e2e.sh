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

source "$HERE/../../support/e2e_lib.sh"
e2e_init accounts
e2e_start_server "$SERVER" "$work/server.log" --data-dir "$work/server"

run_game() {  # data folder, script
  timeout 120 "$GAME" --headless --server "http://127.0.0.1:$port" --data-dir "$1" --script "$2" \
    >"$work/game.log" 2>&1 || fail "script $(basename "$2")"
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
