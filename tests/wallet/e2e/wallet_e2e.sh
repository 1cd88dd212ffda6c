#!/usr/bin/env bash
# End to end: a real khela-server and two headless games side by side. The operator
# sets the console's code with `khela-server admin set-code`; a player files a deposit
# request and keeps the app open while the administrator, in the console, accepts it:
# the player's menu balance rises. The player then files a withdrawal, sees the
# balance fall at once, the administrator refuses it and the balance stays. The
# server's records and ledger must agree. Every process started here is stopped on exit.
set -euo pipefail
SERVER=$1
GAME=$2
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../../support/e2e_lib.sh"
e2e_init wallet
e2e_start_server "$SERVER" "$work/server.log" --data-dir "$work/server"
"$SERVER" admin set-code 4321 --data-dir "$work/server" >/dev/null || fail "admin set-code"
sed "s#@CODE@#4321#" "$HERE/admin.jsonl" >"$work/admin.jsonl"

game() {  # name script
  timeout 180 "$GAME" --headless --server "http://127.0.0.1:$port" --data-dir "$work/$1" --script "$2" \
    >"$work/$1.log" 2>&1
}
game admin "$work/admin.jsonl" &
admin=$!
e2e_track "$admin"
game player "$HERE/player.jsonl" &
player=$!
e2e_track "$player"
wait "$player" || fail "player script"
wait "$admin" || fail "admin script"

id=""
for candidate in $("$SERVER" admin get users --data-dir "$work/server" | grep -o '"[A-Za-z0-9]\{28\}"' | tr -d '"' | sort -u); do
  if "$SERVER" admin get "users/$candidate/Gmail" --data-dir "$work/server" | grep -q 'mita@example.com'; then
    id=$candidate
  fi
done
[ -n "$id" ] || fail "no player record for Mita"
[ "$("$SERVER" admin get "users/$id/CoinData" --data-dir "$work/server")" = "51" ] || fail "balance is not 51"
"$SERVER" admin get "users/$id/Deposit Result/2000" --data-dir "$work/server" | grep -q '"Accepted"' ||
  fail "no accepted deposit result"
"$SERVER" admin get "users/$id/WithDraw Result/1999" --data-dir "$work/server" | grep -q '"Rejected"' ||
  fail "no rejected withdrawal result"
"$SERVER" admin ledger "$id" --data-dir "$work/server" >"$work/ledger.txt" || fail "ledger and balance disagree"
echo "wallet end to end: ok"
