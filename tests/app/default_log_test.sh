#!/usr/bin/env bash
# What a first run in a window says at the default log level on a machine with no sound
# device (ALSA asked for a device that is not there) and no server (--offline): one line
# for the missing sound, one for the missing server, and nothing about files that do not
# exist yet or a start-up check nobody asked for.
#   default_log_test.sh KHELA
set -uo pipefail
GAME=$1
command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run is missing: skipped"; exit 77; }
source "$(dirname "$0")/../support/e2e_lib.sh"
e2e_init default-log
log="$work/game.log"
SDL_AUDIODRIVER=alsa AUDIODEV=khela_no_such_device timeout 60 \
  xvfb-run -a -s "-screen 0 800x1000x24" "$GAME" --offline --frames 30 --data-dir "$work/fresh" >"$log" 2>&1 ||
  fail "the run failed: exit $?"
count() { grep -c -- "$1" "$log"; }
# text | times it is said
expected=(
  "No sound: |1"
  "ALSA lib |0"
  "No server for this run|1"
  "Could not resolve all dependencies|0"
  "no file at|0"
)
for row in "${expected[@]}"; do
  text=${row%|*}
  want=${row##*|}
  [ "$(count "$text")" -eq "$want" ] || fail "\"$text\" said $(count "$text") times, expected $want"
done
echo "default log: ok"
