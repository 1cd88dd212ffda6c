#!/usr/bin/env bash
# Screenshots of a duel's lost links in a window under a virtual X display, on a scratch
# khela-server: the opponent's device killed (this one shows that its opponent is
# reconnecting), then the server stopped (this device's own link goes silent and it
# shows "Reconnecting..." with the seconds its seat is held). The players sign up in
# English; the window runs in LANGUAGE.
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

e2e_start_server "$SERVER" "$work/server.log" --data-dir "$work/server" --wheel-prizes 1000
sign_up 1 Asha
sign_up 2 Bina
sed -e "s#@OUT@#$OUT#g" "$HERE/screens_reconnect_first.jsonl" >"$work/Asha.jsonl"
xvfb-run -a -s "-screen 0 1280x1024x24" "$GAME" --log-level debug --language "$LANGUAGE" --server "$base" \
  --data-dir "$work/Asha" --script "$work/Asha.jsonl" >>"$work/Asha.log" 2>&1 &
a=$!
e2e_track "$a"
await_line "$work/Asha.log" "Joined duel room .* as actor 1" 90 || fail "Asha did not open a duel room"
"$GAME" --headless --log-level debug --server "$base" --data-dir "$work/Bina" \
  --script "$HERE/screens_reconnect_second.jsonl" >>"$work/Bina.log" 2>&1 &
b=$!
e2e_track "$b"
# Both in the duel: Bina's device goes away, and Asha's shows her opponent reconnecting.
await_line "$work/Bina.log" "KilledHere" 120 || fail "Bina did not reach the duel"
kill -9 "$b"
# Then the server stops answering: Asha's link goes silent and drops.
await_line "$work/Asha.log" "duel-opponent-reconnecting.png" 120 || fail "Asha did not see her opponent away"
sleep 1
kill -STOP "$server_pid"
wait "$a" || { kill -CONT "$server_pid"; fail "Asha's window run"; }
kill -CONT "$server_pid"
ls "$OUT"/duel-opponent-reconnecting.png "$OUT"/duel-reconnecting.png
