#!/usr/bin/env bash
# End to end: khela-bot's accounts and wallet requests on a real khela-server (port 0).
# Two bot processes: in one, both bots sign up by phone with the code read from the
# server's outbox of text messages; in the other, both by email. In each, the bots
# spin the reward wheel (the server's --wheel-prizes pays 2500), one claims the other's
# referral code, and each files a deposit and a withdrawal request from the wallet
# windows.
# Checks: no bot saw an error; four players named Bot...; the phone bots' ids are their
# numbers and their first coins came from a phone sign-up, the others' from an email
# one; every ledger sums to its balance; each process paid one referral, 15 coins to
# both of its pair; each bot has one open deposit request and one withdrawal that
# charged its amount.
# Usage: bot_accounts_e2e.sh SERVER BOT
set -euo pipefail
SERVER=$1
BOT=$2
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../../support/e2e_lib.sh"
e2e_init bot-accounts

admin() { "$SERVER" admin "$@" --data-dir "$work/server"; }
ids() { admin get users | json_top_keys | sort; }
# "delta" of a player's ledger rows of one reason, a row a line.
deltas() { awk -F'\t' -v r="$2" '$5 == r { print $3 }' "$work/ledger-$1.txt"; }

e2e_start_server "$SERVER" "$work/server.log" --data-dir "$work/server" --wheel-prizes 2500
plan=ads,referral,requests,requests
"$BOT" --count 2 --plan "$plan" --duration 200 --finish 10 --seed 11 --server "$url" --data-dir "$work/phone-bots" \
  --sms-outbox "$work/server/outbox/sms" --phone-share 100 --progress 10 >"$work/phone-bots.log" 2>&1 & phone_pid=$!
e2e_track "$phone_pid"
"$BOT" --count 2 --plan "$plan" --duration 200 --finish 10 --seed 12 --server "$url" --data-dir "$work/email-bots" \
  --progress 10 >"$work/email-bots.log" 2>&1 & email_pid=$!
e2e_track "$email_pid"
wait "$phone_pid" || fail "the phone bots met errors"
wait "$email_pid" || fail "the email bots met errors"
for kind in phone email; do
  want=0
  [ $kind = phone ] && want=2
  grep -q "^summary .* 0 errors .*; $want by phone, .* 1 referrals, 2 deposit and 2 withdrawal requests$" \
    "$work/$kind-bots.log" || fail "the $kind bots did not do all of it: $(grep '^summary' "$work/$kind-bots.log")"
done

mapfile -t players < <(ids)
[ ${#players[@]} -eq 4 ] || fail "expected four players, found ${#players[@]}: ${players[*]}"
phones=0
referrals=0
for p in "${players[@]}"; do
  admin ledger "$p" >"$work/ledger-$p.txt" || fail "ledger and balance of a bot disagree"
  # A phone player's record keeps the name as PlayerName, an email player's as Name.
  if [[ $p =~ ^017[0-9]{10}$ ]]; then
    [[ $(admin get "users/$p/PlayerName") == '"Bot'* ]] || fail "a phone bot's name does not start with Bot"
    phones=$((phones + 1))
    [ -n "$(deltas "$p" signup.phone)" ] || fail "a phone bot's coins did not start with a phone sign-up"
  else
    [[ $(admin get "users/$p/Name") == '"Bot'* ]] || fail "an email bot's name does not start with Bot"
    [ -n "$(deltas "$p" signup.email)" ] || fail "an email bot's coins did not start with an email sign-up"
  fi
  for d in $(deltas "$p" wallet.referral); do
    [ "$d" = +15 ] || [ "$d" = 15 ] || fail "a referral paid $d"
    referrals=$((referrals + 1))
  done
  # The open deposit request, and the withdrawal that charged its amount at once.
  admin get "CoinRequest/List/$p" | grep -q '"Transaction": *"BT' || fail "no deposit request of a bot"
  asked=$(admin get "WithDraw/List/$p" | sed -n 's/.*"Amount": *"\([0-9]*\)".*/\1/p')
  charged=$(deltas "$p" withdraw.request)
  [ -n "$asked" ] && [ "$asked" -ge 1999 ] && [ "$charged" = "-$asked" ] ||
    fail "a withdrawal of '$asked' charged '$charged'"
done
[ "$phones" -eq 2 ] || fail "expected two players by phone, found $phones"
# One claim in each process, each paying both of its pair.
[ "$referrals" -eq 4 ] || fail "expected four referral rows, found $referrals"
echo "bot accounts: ok"
