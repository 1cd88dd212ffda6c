#!/usr/bin/env bash
# End to end: a real khela-server (3 s rewarded ads) and the game headless. A new player
# spins the reward wheel once (a second spin is refused), watches a rewarded ad to its
# end and sees the pop-up; the server's ledger must hold exactly the prize and reward
# the game showed. Signed in again, the menu shows that balance, and an interstitial
# skipped after 5 s changes nothing. Every process started here is stopped on exit.
set -euo pipefail
SERVER=$1
GAME=$2
HERE=$(cd "$(dirname "$0")" && pwd)

source "$HERE/../../support/e2e_lib.sh"
e2e_init ads
e2e_start_server "$SERVER" "$work/server.log" --data-dir "$work/server" --rewarded-ad-seconds 3

run_game() {  # script
  timeout 120 "$GAME" --headless --server "http://127.0.0.1:$port" --data-dir "$work/device" --script "$1" \
    >"$work/game.log" 2>&1 || fail "script $(basename "$1")"
}

run_game "$HERE/first_visit.jsonl"
shown_prize=$(sed -n 's/.*Reward wheel paid \([0-9]*\).*/\1/p' "$work/game.log" | head -n1)
shown_reward=$(sed -n 's/.*Coins paid: \([0-9]*\).*/\1/p' "$work/game.log" | head -n1)
[ -n "$shown_prize" ] || fail "the wheel showed no prize"
[ -n "$shown_reward" ] || fail "the pop-up showed no reward"
[ "$shown_reward" -ge 1 ] && [ "$shown_reward" -le 5 ] || fail "reward $shown_reward is not 1 to 5"

id=$("$SERVER" admin get users --data-dir "$work/server" | grep -o '"[A-Za-z0-9]\{28\}"' | head -n1 | tr -d '"')
[ -n "$id" ] || fail "no player in the database"
"$SERVER" admin ledger "$id" --data-dir "$work/server" >"$work/ledger.txt" || fail "ledger and balance disagree"
booked_prize=$(awk -F'\t' '$5 == "wheel.spin" {print $3}' "$work/ledger.txt" | tr -d '+')
booked_reward=$(awk -F'\t' '$5 == "ad.complete" {print $3}' "$work/ledger.txt" | tr -d '+')
[ "$booked_prize" = "$shown_prize" ] || fail "wheel: shown $shown_prize, booked '$booked_prize'"
[ "$booked_reward" = "$shown_reward" ] || fail "ad: shown $shown_reward, booked '$booked_reward'"
[ "$(grep -c . "$work/ledger.txt")" -eq 4 ] || fail "ledger rows: $(cat "$work/ledger.txt")"

balance=$((50 + shown_prize + shown_reward))
sed "s#@BALANCE@#$balance#g" "$HERE/second_visit.jsonl" >"$work/second_visit.jsonl"
run_game "$work/second_visit.jsonl"
"$SERVER" admin ledger "$id" --data-dir "$work/server" >"$work/ledger2.txt" || fail "ledger and balance disagree"
cmp -s "$work/ledger.txt" "$work/ledger2.txt" || fail "the skipped interstitial moved coins"
echo "ads end to end: ok (wheel paid $shown_prize, ad paid $shown_reward)"
