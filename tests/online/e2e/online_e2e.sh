#!/usr/bin/env bash
# End to end: a real khela-server and two headless games, each signed up as its own
# player (the reward wheel pays each 1000, so both can play for coins).
#   duel:        a public duel of six spins ending by a stop; both devices show the same
#                result, the server's ledger and both balances agree, the two balances
#                sum as before and MatchLog/{first}Vs{second} holds the record.
#   board-leave: a board match for 100 coins; the second device is killed after the
#                first throw; the first wins once and is paid the pot once.
#   board:       a board match played to its end (the server plays the turns nobody
#                throws after 1 s); one winner paid once (slow: several minutes).
#   duel-restart: the second device is killed (SIGKILL) after its first spin and started
#                again on its data folder: its kept sign-in takes the held seat back, the
#                duel ends by the stop with the same result on both devices, the books agree.
#   board-restart: a board match played to its end (slow, as `board`) whose second device is
#                killed after the first throw and started again: its seat is taken back,
#                both devices name one winner, the pot is paid once.
#   duel-cut:    the second device reaches the server through a relay that, after its first
#                spin, drops its links and refuses new ones for 3 s; the game, never stopped,
#                links again by itself and takes its held seat back, the duel ends by the stop
#                with the same result on both devices, the books agree.
# Usage: online_e2e.sh SERVER GAME [duel|board-leave|board|duel-restart|board-restart|duel-cut]...
set -euo pipefail
SERVER=$1
GAME=$2
shift 2
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../../support/e2e_lib.sh"
e2e_init online

# script for player N: the sign-up followed by the match part, placeholders filled.
make_script() {  # n name match-file [die] [end-timeout]
  sed -e "s#@NAME@#$2#g" -e "s#@EMAIL@#$2@example.com#g" -e "s#@PHONE@#0171100000$1#g" "$HERE/sign_up.jsonl" \
    >"$work/$2.jsonl"
  sed -e "s#@DIE@#${4:-}#g" -e "s#@END@#${5:-60}#g" "$HERE/$3" >>"$work/$2.jsonl"
}
start_game() {  # name [script] [more options]
  # Every step of the script is bounded; the process is the game itself, so killing it
  # is the device going away.
  local name=$1 script=${2:-$work/$1.jsonl}
  shift $(($# < 2 ? $# : 2))
  "$GAME" --headless --server "$base" --data-dir "$work/$name" --script "$script" "$@" \
    >>"$work/$name.log" 2>&1 &
  game_pid=$!
  e2e_track "$game_pid"
}
admin() { "$SERVER" admin "$@" --data-dir "$work/server"; }
id_of() {  # name
  local id
  for id in $(admin get users | grep -o '"[A-Za-z0-9]\{28\}"' | tr -d '"' | sort -u); do
    [ "$(admin get "users/$id/Name")" = "\"$1\"" ] && { echo "$id"; return; }
  done
}
balance_of() { admin get "users/$1/CoinData" | tr -d '"'; }
ledger_ok() { admin ledger "$1" >"$work/ledger-$1.txt" || fail "ledger and balance of $1 disagree"; }

duel() {
  e2e_start_server "$SERVER" "$work/server.log" --data-dir "$work/server" --wheel-prizes 1000
  make_script 1 Asha duel_first.jsonl
  make_script 2 Bina duel_second.jsonl
  start_game Asha
  local a=$game_pid
  # Asha opens the duel room and spins first.
  await_line "$work/Asha.log" "Joined duel room .* as actor 1" 90 || fail "Asha did not open a duel room"
  start_game Bina
  local b=$game_pid
  wait "$a" || fail "Asha's script"
  wait "$b" || fail "Bina's script"
  local ia ib ca cb
  ia=$(id_of Asha)
  ib=$(id_of Bina)
  [ -n "$ia" ] && [ -n "$ib" ] || fail "players not found"
  # Both devices showed the same duel: six spins, the same coins from either side.
  grep -q "Result Given (stop)" "$work/Asha.log" || fail "Asha's duel did not end by the stop"
  grep -q "Result Given (stop)" "$work/Bina.log" || fail "Bina's duel did not end by the stop"
  ca=$(sed -n "s/.*Starting coin was \(-\?[0-9]*\)\. Match's total coin was 1500 .*/\1/p" "$work/Asha.log" | tail -n1)
  cb=$(sed -n "s/.*Starting coin was \(-\?[0-9]*\)\. Match's total coin was 1500 .*/\1/p" "$work/Bina.log" | tail -n1)
  [ -n "$ca" ] && [ -n "$cb" ] || fail "no six-spin result shown"
  [ "$ca" -eq $((-cb)) ] || fail "results differ: Asha lost $ca, Bina lost $cb"
  # The books: each ledger sums to its balance, the duel moved coins between the two only.
  ledger_ok "$ia"
  ledger_ok "$ib"
  [ "$(balance_of "$ia")" -eq $((1050 - ca)) ] || fail "Asha's balance $(balance_of "$ia"), shown loss $ca"
  [ $(($(balance_of "$ia") + $(balance_of "$ib"))) -eq 2100 ] || fail "the duel changed the sum"
  [ "$(grep -c "duel.spin" "$work/ledger-$ia.txt")" -eq 6 ] || fail "Asha's spins: $(cat "$work/ledger-$ia.txt")"
  admin get "MatchLog/${ia}Vs${ib}" | grep -q "MyCoin" || fail "no match log for ${ia}Vs${ib}"
  echo "duel: ok (Asha's net $((-ca)))"
}

duel_restart() {
  e2e_start_server "$SERVER" "$work/server.log" --data-dir "$work/server" --wheel-prizes 1000
  make_script 1 Esha duel_first.jsonl
  make_script 2 Farid duel_killed.jsonl
  start_game Esha
  local a=$game_pid
  await_line "$work/Esha.log" "Joined duel room .* as actor 1" 90 || fail "Esha did not open a duel room"
  start_game Farid "$work/Farid.jsonl" --log-level debug
  local b=$game_pid
  # Farid has spun once: her device goes away mid-duel, without a word to the server.
  await_line "$work/Farid.log" "KilledHere" 120 || fail "Farid did not spin"
  kill -9 "$b"
  wait "$b" 2>/dev/null || true
  echo "--- started again ---" >>"$work/Farid.log"
  start_game Farid "$HERE/duel_restarted.jsonl"
  b=$game_pid
  wait "$a" || fail "Esha's script"
  wait "$b" || fail "Farid's script after the restart"
  grep -q "Back in the duel match of the last run" "$work/Farid.log" || fail "Farid's seat was not taken back"
  duel_books Esha Farid
  echo "duel-restart: ok (Esha's net $net)"
}

# The end of a duel of six spins between FIRST and SECOND, the second of which lost its
# link on the way: both devices showed the same result of the stop, each ledger sums to
# its balance, the duel moved coins between the two only. Sets $net, the first's winnings.
duel_books() {  # first second
  local ia ib ca cb
  ia=$(id_of "$1")
  ib=$(id_of "$2")
  [ -n "$ia" ] && [ -n "$ib" ] || fail "players not found"
  grep -q "Result Given (stop)" "$work/$1.log" || fail "$1's duel did not end by the stop"
  grep -q "Result Given (stop)" "$work/$2.log" || fail "$2's duel did not end by the stop"
  ca=$(sed -n "s/.*Starting coin was \(-\?[0-9]*\)\. Match's total coin was 1500 .*/\1/p" "$work/$1.log" | tail -n1)
  cb=$(sed -n "s/.*Starting coin was \(-\?[0-9]*\)\. Match's total coin was 1500 .*/\1/p" "$work/$2.log" | tail -n1)
  [ -n "$ca" ] && [ -n "$cb" ] || fail "no six-spin result shown"
  [ "$ca" -eq $((-cb)) ] || fail "results differ: $1 lost $ca, $2 lost $cb"
  ledger_ok "$ia"
  ledger_ok "$ib"
  [ "$(balance_of "$ia")" -eq $((1050 - ca)) ] || fail "$1's balance $(balance_of "$ia"), shown loss $ca"
  [ $(($(balance_of "$ia") + $(balance_of "$ib"))) -eq 2100 ] || fail "the duel changed the sum"
  [ "$(grep -c "duel.spin" "$work/ledger-$ia.txt")" -eq 6 ] || fail "$1's spins: $(cat "$work/ledger-$ia.txt")"
  net=$((-ca))
}

duel_cut() {
  e2e_start_server "$SERVER" "$work/server.log" --data-dir "$work/server" --wheel-prizes 1000
  make_script 1 Gita duel_first.jsonl
  make_script 2 Hasan duel_cut.jsonl
  python3 "$HERE/../../support/cut_relay.py" "$port" 3 >"$work/relay.log" 2>&1 &
  local relay=$!
  e2e_track "$relay"
  await_line "$work/relay.log" "relay on" 10 || fail "the relay did not start"
  local relay_port
  relay_port=$(sed -n 's/^relay on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/relay.log")
  [ -n "$relay_port" ] || fail "no port in the relay's line"
  start_game Gita
  local a=$game_pid
  await_line "$work/Gita.log" "Joined duel room .* as actor 1" 90 || fail "Gita did not open a duel room"
  # Hasan's game (start_game reads $base) reaches the server through the relay only.
  local base="http://127.0.0.1:$relay_port"
  start_game Hasan "$work/Hasan.jsonl" --log-level debug
  local b=$game_pid
  # Hasan has spun once: the links drop and stay refused for 3 s, the game runs on.
  await_line "$work/Hasan.log" "script line [0-9]+: .*expect_active" 120 || fail "Hasan did not spin"
  kill -USR1 "$relay"
  await_line "$work/relay.log" "accepting again" 20 || fail "the relay did not open again"
  wait "$a" || fail "Gita's script"
  wait "$b" || fail "Hasan's script after the cut"
  grep -q "^cut: [1-9][0-9]* links dropped" "$work/relay.log" || fail "the cut dropped no link"
  grep -q "Room service disconnected, seat held" "$work/Hasan.log" || fail "Hasan's game did not hold its seat"
  grep -q "Back in the held seat of room" "$work/Hasan.log" || fail "Hasan's seat was not taken back"
  duel_books Gita Hasan
  echo "duel-cut: ok (Gita's net $net)"
}

board() {  # leave|end|restart
  local idle=30 end=120
  [ "$1" = leave ] || { idle=1; end=380; }
  e2e_start_server "$SERVER" "$work/server.log" --data-dir "$work/server" --wheel-prizes 1000 --idle-seconds "$idle"
  make_script 1 Chitra board_join.jsonl DiceBlue "$end"
  make_script 2 Dipu board_join.jsonl DiceGreen "$end"
  start_game Chitra
  local a=$game_pid
  await_line "$work/Chitra.log" "Joinned A room" 90 || fail "Chitra found no board room"
  start_game Dipu
  local b=$game_pid
  if [ "$1" != end ]; then
    # Once the match runs (the stakes held, Blue has thrown), Dipu's device goes away.
    await_line "$work/Dipu.log" "Throw 1: [1-6] for colour 0" 120 || fail "the match did not start"
    kill -9 "$b" 2>/dev/null || true
  fi
  if [ "$1" = restart ]; then
    wait "$b" 2>/dev/null || true
    echo "--- started again ---" >>"$work/Dipu.log"
    sed -e "s#@END@#$end#g" "$HERE/board_restarted.jsonl" >"$work/Dipu-again.jsonl"
    start_game Dipu "$work/Dipu-again.jsonl"
    b=$game_pid
    wait "$b" || fail "Dipu's script after the restart"
    grep -q "Back in the board match of the last run" "$work/Dipu.log" || fail "Dipu's seat was not taken back"
  fi
  wait "$a" || fail "Chitra's script"
  [ "$1" != end ] || wait "$b" || fail "Dipu's script"
  local ia ib
  ia=$(id_of Chitra)
  ib=$(id_of Dipu)
  ledger_ok "$ia"
  ledger_ok "$ib"
  local pots
  pots=$(cat "$work/ledger-$ia.txt" "$work/ledger-$ib.txt" | grep -c "board.pot" || true)
  [ "$pots" -eq 1 ] || fail "the pot was paid $pots times"
  [ $(($(balance_of "$ia") + $(balance_of "$ib"))) -eq 2100 ] || fail "the match changed the sum"
  if [ "$1" = leave ]; then
    grep -q "Board result: actor 1 wins 200 (left)" "$work/Chitra.log" || fail "Chitra was not given the win"
    [ "$(balance_of "$ia")" -eq 1150 ] || fail "Chitra has $(balance_of "$ia")"
    [ "$(balance_of "$ib")" -eq 950 ] || fail "Dipu has $(balance_of "$ib")"
  else
    local wa wb
    wa=$(sed -n 's/.*Board result: actor \([12]\) wins 200 (finish).*/\1/p' "$work/Chitra.log" | head -n1)
    wb=$(sed -n 's/.*Board result: actor \([12]\) wins 200 (finish).*/\1/p' "$work/Dipu.log" | head -n1)
    [ -n "$wa" ] && [ "$wa" = "$wb" ] || fail "the devices name different winners ($wa, $wb)"
  fi
  echo "board ($1): ok"
}

parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(duel board-leave)
for part in "${parts[@]}"; do
  case $part in
    duel) duel ;;
    board-leave) board leave ;;
    board) board end ;;
    board-restart) board restart ;;
    duel-restart) duel_restart ;;
    duel-cut) duel_cut ;;
    *) fail "unknown part $part" ;;
  esac
  # Each part on a server of its own.
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  rm -rf "$work/server"
  unset port
done
