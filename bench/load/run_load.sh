#!/usr/bin/env bash
# A load run: BOTS khela-bot players for SECONDS against one khela-server of its own
# (127.0.0.1, a free port, a fresh data folder), then the books.
#
# Reports matches and relayed calls per second, the server's op latency p50/p99 (its
# /metrics histogram), the server's CPU (from /proc, per second of the run) and memory
# (resident now and at its peak), the server's refused ops by code and the bots'
# errors; then the ledger check: every player's ledger sums to its balance, and the
# sum of all balances and open pots equals what the documented sources paid minus what
# withdrawals charged. Exit status 1 on any bot error or a ledger that does not hold.
#
# The server runs with its own flags for a load on one address: sign-ups and phone
# codes per address and per hour raised to the run's size, a reward wheel that pays a duel seat, short
# rewarded ads and turns.
#
# Usage: run_load.sh SERVER BOT [BOTS] [SECONDS]     (defaults 20 and 30)
#   LOAD_MIX   the bots' --mix (default duel=60,board=30,ads=10,referral=2,requests=2)
#   LOAD_PHONE_SHARE  per cent of the bots that sign up by phone, reading their code from
#              the server's outbox (default 50)
#   LOAD_SEED  the bots' --seed (default 1)
#   LOAD_JOIN_RATE  bots joining (signing up) per second (default 5)
#   LOAD_KEEP  a folder the server's and the bots' logs are copied to at the end
set -euo pipefail
SERVER=$1
BOT=$2
BOTS=${3:-20}
SECONDS_RUN=${4:-30}
MIX=${LOAD_MIX:-duel=60,board=30,ads=10,referral=2,requests=2}
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../../tests/support/e2e_lib.sh"
e2e_init load

admin() { "$SERVER" admin "$@" --data-dir "$work/server"; }
metrics() { curl -sf "$base/metrics"; }
# The value of one metric line (name with labels, exact), 0 when absent.
metric() { awk -v m="$2" '$1 == m { v = $2 } END { print v + 0 }' "$1"; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$server_pid/stat"; }

e2e_start_server "$SERVER" "$work/server.log" --data-dir "$work/server" \
  --sign-ups-per-address $((BOTS * 2)) --sign-ups-per-hour $((BOTS * 2)) \
  --phone-codes-per-address $((BOTS * 2)) --phone-codes-per-hour $((BOTS * 2)) \
  --wheel-prizes 1000 --rewarded-ad-seconds 5 --idle-seconds 15
metrics >"$work/m0.txt"
ticks0=$(cpu_ticks)
start=$(date +%s%N)
# The bots in processes of at most 200 (one process ticks its bots on one core), each
# with its own seed and folder; sign-ups spread over the first seconds (LOAD_JOIN_RATE a
# second in all, default 5: each one is a password hash on the server), as players
# arrive.
procs=$(((BOTS + 199) / 200))
rate=${LOAD_JOIN_RATE:-5}
bot_pids=()
for ((p = 0; p < procs; p++)); do
  n=$((BOTS / procs + (p < BOTS % procs ? 1 : 0)))
  "$BOT" --count "$n" --mix "$MIX" --duration "$SECONDS_RUN" --seed $((${LOAD_SEED:-1} * 1000 + p)) --server "$url" \
    --data-dir "$work/bots-$p" --sms-outbox "$work/server/outbox/sms" --phone-share "${LOAD_PHONE_SHARE:-50}" --progress 10 --finish 60 --ramp $(((BOTS + rate - 1) / rate)) \
    >"$work/bot-$p.log" 2>"$work/bot-$p.err" &
  bot_pids+=($!)
  e2e_track "$!"
done
bot_rc=0
for pid in "${bot_pids[@]}"; do wait "$pid" || bot_rc=$?; done
cat "$work"/bot-*.log >"$work/bot.log"
if [ -n "${LOAD_KEEP:-}" ]; then
  mkdir -p "$LOAD_KEEP"
  cp "$work"/*.log "$work"/*.err "$LOAD_KEEP"/ 2>/dev/null || true
fi
elapsed=$(awk -v a="$start" -v b="$(date +%s%N)" 'BEGIN { printf "%.1f", (b - a) / 1e9 }')
ticks1=$(cpu_ticks)
metrics >"$work/m1.txt"
hz=$(getconf CLK_TCK)

delta() { echo $(($(metric "$work/m1.txt" "$1") - $(metric "$work/m0.txt" "$1"))); }
per_s() { awk -v n="$1" -v t="$elapsed" 'BEGIN { printf "%.1f", n / t }'; }
# The op latency's quantile Q from the histogram's change over the run: the first
# bucket bound that holds Q of the ops.
quantile() {
  paste <(grep '^khela_op_seconds_bucket' "$work/m0.txt") <(grep '^khela_op_seconds_bucket' "$work/m1.txt") |
    awk -v q="$1" '{ split($1, a, "\""); le[NR] = a[2]; n[NR] = $4 - $2 } END {
      total = n[NR]; for (i = 1; i <= NR; i++) if (n[i] >= q * total) { print le[i]; exit } }'
}
duels=$(delta khela_duels_ended_total)
boards=$(delta khela_board_matches_ended_total)
relayed=$(delta khela_room_calls_relayed_total)
requests=$(delta 'khela_ops_total{op="room.request"}')
echo "load: $BOTS bots for ${elapsed%.*} s (mix $MIX)"
echo "  matches:  $duels duels and $boards board matches ended, $(per_s $((duels + boards)))/s"
echo "  relayed:  $relayed room calls, $(per_s "$relayed")/s; $requests room requests, $(per_s "$requests")/s"
echo "  latency:  op p50 <= $(quantile 0.5) s, p99 <= $(quantile 0.99) s ($(delta khela_op_seconds_count) ops)"
echo "  server:   CPU $(awk -v d=$((ticks1 - ticks0)) -v hz="$hz" -v t="$elapsed" 'BEGIN { printf "%.2f", d / hz / t }') cores," \
  "memory $(awk '/^VmRSS/ { printf "%.1f MB", $2 / 1024 }' "/proc/$server_pid/status") resident," \
  "peak $(awk '/^VmHWM/ { printf "%.1f MB", $2 / 1024 }' "/proc/$server_pid/status")"
echo "  refused:  $(grep '^khela_errors_total' "$work/m1.txt" | tr '\n' ' ')"
# The bots' own count, over all processes (each match is counted by each of its players).
grep -h '^summary' "$work/bot.log" | awk '{ split($4, a, "/"); b += a[2]; n += a[1]; d += $7; m += $10; s += $16; e += $24
    split($0, tail, "; "); split(tail[2], f, " "); ph += f[1]; re += f[4]; rf += f[8]; de += f[10]; wi += f[13] }
  END { printf "  bots:     %d/%d connected at the end, %d duel and %d board seats played, %d duel spins, %d errors\n", n, b, d, m, s, e
    printf "  accounts: %d signed in by phone, %d sign-ups pressed again, %d referrals, %d deposit and %d withdrawal requests\n", ph, re, rf, de, wi }'
[ "$bot_rc" = 0 ] || grep -h ' errors, last: ' "$work/bot.log" | head -n 10

# The books, on a stopped server: nothing moves while they are read (a match still
# running decides nothing and its pot stays open).
kill -TERM "$server_pid"
wait "$server_pid" 2>/dev/null || true
ok=1
sources=0
transfers=0
balances=0
players=0
for id in $(admin get users | json_top_keys | sort); do
  players=$((players + 1))
  if ! admin ledger "$id" >"$work/ledger.txt" 2>&1; then
    echo "  ledger of player $players does not sum to its balance"
    ok=0
    continue
  fi
  balances=$((balances + $(sed -n 's/^sum of deltas .*, stored balance \(-\?[0-9]*\)$/\1/p' "$work/ledger.txt")))
  # Sources pay coins in (or charge them, withdrawals); transfers move them between
  # players and pots.
  read -r s t unknown < <(awk -F'\t' 'NF >= 5 {
      d = $3 + 0
      if ($5 ~ /^(duel\.spin|board\.stake|board\.pot|room\.flip)$/) t += d
      else if ($5 ~ /^(signup\.email|signup\.phone|wheel\.spin|ad\.complete|wallet\.referral|admin\.deposit\.decide|admin\.withdraw\.decide|withdraw\.request|board\.refund)$/) s += d
      else u = u " " $5
    } END { print s + 0, t + 0, (u == "" ? "-" : u) }' "$work/ledger.txt")
  [ "$unknown" = - ] || { echo "  ledger rows of undocumented reasons:$unknown"; ok=0; }
  sources=$((sources + s))
  transfers=$((transfers + t))
done
# Open pots (none: the path is absent).
pots=$( (admin get Admin/Pots 2>/dev/null || true) | { grep -o '"total": *[0-9]*' || true; } |
  awk -F: '{ s += $2 } END { print s + 0 }')
echo "  ledger:   $players players; balances $balances + open pots $pots; sources paid minus withdrawals $sources" \
  "(transfers between players and pots net $transfers)"
[ $((balances + pots)) -eq "$sources" ] || { echo "  ledger:   the books do not balance"; ok=0; }
[ "$ok" = 1 ] || exit 1
[ "$bot_rc" = 0 ] || { echo "  the bots met errors (exit $bot_rc)"; exit 1; }
echo "load: ok"
