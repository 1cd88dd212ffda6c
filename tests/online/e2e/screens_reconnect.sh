#!/usr/bin/env bash
# Screenshots of a match's lost links in a window under a virtual X display, the duel
# and the board for coins, each on a scratch khela-server of its own: the opponent's
# device killed (this one shows that its opponent is reconnecting), then the server
# stopped (this device's own link goes silent and it shows "Reconnecting..." with the
# seconds its seat is held). The players sign up in English; the window runs in LANGUAGE.
#   screens_reconnect.sh SERVER GAME OUT [LANGUAGE]
set -euo pipefail
SERVER=$1 GAME=$2 OUT=$3 LANGUAGE=${4:-en}
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../../support/e2e_lib.sh"
e2e_init reconnect-screens
command -v xvfb-run >/dev/null 2>&1 || fail "xvfb-run is missing (scripts/bootstrap installs it)"
mkdir -p "$OUT"
export SDL_AUDIODRIVER=dummy

sign_up() {  # n name
  sed -e "s#@NAME@#$2#g" -e "s#@EMAIL@#$2@example.com#g" -e "s#@PHONE@#0171100000$1#g" "$HERE/sign_up.jsonl" \
    >"$work/$2-sign-up.jsonl"
  timeout 120 "$GAME" --headless --server "$base" --data-dir "$work/$2" --script "$work/$2-sign-up.jsonl" \
    >"$work/$2.log" 2>&1 || fail "$2's sign-up"
}

lost_links() {  # kind first second joined-line
  local kind=$1 first=$2 second=$3 joined=$4 a b
  e2e_start_server "$SERVER" "$work/server-$kind.log" --data-dir "$work/server-$kind" --wheel-prizes 1000
  sign_up 1 "$first"
  sign_up 2 "$second"
  sed -e "s#@OUT@#$OUT#g" "$HERE/screens_reconnect_${kind}_first.jsonl" >"$work/$first.jsonl"
  xvfb-run -a -s "-screen 0 1280x1024x24" "$GAME" --log-level debug --language "$LANGUAGE" --server "$base" \
    --data-dir "$work/$first" --script "$work/$first.jsonl" >>"$work/$first.log" 2>&1 &
  a=$!
  e2e_track "$a"
  await_line "$work/$first.log" "$joined" 90 || fail "$first did not get into a room"
  "$GAME" --headless --log-level debug --server "$base" --data-dir "$work/$second" \
    --script "$HERE/screens_reconnect_${kind}_second.jsonl" >>"$work/$second.log" 2>&1 &
  b=$!
  e2e_track "$b"
  # Both in the match: the second device goes away, the first shows its opponent reconnecting.
  await_line "$work/$second.log" "KilledHere" 120 || fail "$second did not reach the match"
  kill -9 "$b"
  # Then the server stops answering: the first device's link goes silent and drops.
  await_line "$work/$first.log" "$kind-opponent-reconnecting.png" 120 || fail "$first did not see the opponent away"
  sleep 1
  kill -STOP "$server_pid"
  wait "$a" || { kill -CONT "$server_pid"; fail "$first's window run"; }
  kill -CONT "$server_pid"
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  unset port
}

lost_links duel Asha Bina "Joined duel room .* as actor 1"
lost_links board Chitra Dipu "Joinned A room"
ls "$OUT"/duel-opponent-reconnecting.png "$OUT"/duel-reconnecting.png "$OUT"/board-opponent-reconnecting.png \
  "$OUT"/board-reconnecting.png
