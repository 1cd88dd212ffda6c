#!/usr/bin/env bash
# End to end: two khela-bot players on a real khela-server (port 0). Each signs up by
# email, earns its stakes from the reward wheel (the server's --wheel-prizes pays 1000),
# then both play a public duel and a board match for 100 coins to their ends.
# Checks: the bots saw no error; each ledger sums to its balance; the two ledgers
# mirror each other (every duel spin moved the same coins out of one and into the
# other, both stakes went into one pot and the pot was paid once); the two balances
# sum as they did before the matches.
# Usage: bot_e2e.sh SERVER BOT
set -euo pipefail
SERVER=$1
BOT=$2
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../../support/e2e_lib.sh"
e2e_init bot

admin() { "$SERVER" admin "$@" --data-dir "$work/server"; }
ids() { admin get users | grep -o '"[A-Za-z0-9]\{28\}"' | tr -d '"' | sort -u; }
balance_of() { admin get "users/$1/CoinData" | tr -d '"'; }
# "reference delta" of the rows of one reason, a row a line, sorted.
rows() { awk -F'\t' -v r="$2" '$5 == r { print $6, $3 }' "$work/ledger-$1.txt" | sort; }

e2e_start_server "$SERVER" "$work/server.log" --data-dir "$work/server" --wheel-prizes 1000 --idle-seconds 5
"$BOT" --count 2 --plan duel,board --duration 0 --seed 7 --server "$url" --data-dir "$work/bots" --progress 10 \
  >"$work/bot.log" 2>&1 & bot_pid=$!
e2e_track "$bot_pid"
wait "$bot_pid" || fail "the bots met errors"
grep -q "summary .* 2/2 bots connected, 2 duels and 2 board matches played (per player),.* 0 errors" "$work/bot.log" \
  || fail "the bots did not play both matches: $(tail -n1 "$work/bot.log")"

mapfile -t players < <(ids)
[ ${#players[@]} -eq 2 ] || fail "expected two players, found ${#players[@]}"
a=${players[0]}
b=${players[1]}
sum=0
for p in "$a" "$b"; do
  [[ $(admin get "users/$p/Name") == '"Bot'* ]] || fail "a bot's name does not start with Bot"
  admin ledger "$p" >"$work/ledger-$p.txt" || fail "ledger and balance of a bot disagree"
  sum=$((sum + $(balance_of "$p")))
done
# Before the matches each had the sign-up's 50 and the wheel's 1000.
[ "$sum" -eq 2100 ] || fail "the matches changed the sum of balances to $sum"

# The duel: the same spins on both sides, each with opposite coins.
[ -n "$(rows "$a" duel.spin)" ] || fail "no duel spins booked"
diff <(rows "$a" duel.spin) <(rows "$b" duel.spin | awk '{ d = -$2; printf "%s %+d\n", $1, d }' | sort) \
  >"$work/duel.diff" || fail "the duel's ledgers disagree: $(cat "$work/duel.diff")"
# The board: both staked 100 in one room; its pot of 200 was paid to one of them once.
stakes=$( (rows "$a" board.stake; rows "$b" board.stake) | sort -u)
[ "$(wc -l <<<"$stakes")" -eq 1 ] && [[ $stakes == *" -100" ]] || fail "the stakes differ: $stakes"
pots=$( (rows "$a" board.pot; rows "$b" board.pot) )
[ "$(wc -l <<<"$pots")" -eq 1 ] && [ "$pots" = "${stakes% -100} +200" ] || fail "the pot was paid as: $pots"
echo "bot: ok (a duel of $(rows "$a" duel.spin | wc -l) spins and a board match)"
