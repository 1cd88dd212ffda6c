#!/usr/bin/env bash
# Screenshots of online play in windows under a virtual X display, two games at a time
# on a scratch khela-server: the duel's searching panel, the duel mid-spin on both
# devices, the duel's result with its stars, the board's stake choice and a board match
# mid-game on both devices (the server playing the turns nobody throws after 1 s).
#   screens_online.sh SERVER GAME OUT [LANGUAGE]   (en by default; bn paints them in Bangla)
set -euo pipefail
SERVER=$1 GAME=$2 OUT=$3 LANGUAGE=${4:-en}
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../../support/e2e_lib.sh"
e2e_init online-screens
command -v xvfb-run >/dev/null 2>&1 || fail "xvfb-run is missing (scripts/bootstrap installs it)"
mkdir -p "$OUT"
export SDL_AUDIODRIVER=dummy

make_script() {  # n name screens-file who
  sed -e "s#@NAME@#$2#g" -e "s#@EMAIL@#$2@example.com#g" -e "s#@PHONE@#0171100000$1#g" "$HERE/sign_up.jsonl" \
    >"$work/$2.jsonl"
  sed -e "s#@OUT@#$OUT#g" -e "s#@WHO@#${4:-}#g" "$HERE/$3" >>"$work/$2.jsonl"
}
start_window() {  # name
  xvfb-run -a -s "-screen 0 1280x1024x24" "$GAME" --language "$LANGUAGE" --log-level debug --server "$base" --data-dir "$work/$1" --script "$work/$1.jsonl" \
    >"$work/$1.log" 2>&1 &
  game_pid=$!
  e2e_track "$game_pid"
}
# The second window starts once the first has logged FIRST-LINE (its script's trace
# lines are at the debug level).
run_pair() {  # first second first-line
  start_window "$1"
  local a=$game_pid
  await_line "$work/$1.log" "$3" 90 || fail "$1 did not get ready"
  start_window "$2"
  local b=$game_pid
  wait "$a" || fail "$1's window run"
  wait "$b" || fail "$2's window run"
}

e2e_start_server "$SERVER" "$work/server.log" --data-dir "$work/server" --wheel-prizes 1000
make_script 1 Asha screens_duel_first.jsonl
make_script 2 Bina screens_duel_second.jsonl
run_pair Asha Bina "duel-searching.png"
kill "$server_pid" 2>/dev/null || true
wait "$server_pid" 2>/dev/null || true
unset port

e2e_start_server "$SERVER" "$work/server2.log" --data-dir "$work/server2" --wheel-prizes 1000 --idle-seconds 1
make_script 3 Chitra screens_board.jsonl blue
make_script 4 Dipu screens_board.jsonl green
run_pair Chitra Dipu "Joinned A room"
ls "$OUT"/duel-*.png "$OUT"/board-online-*.png
