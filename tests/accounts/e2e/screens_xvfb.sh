#!/usr/bin/env bash
# Screenshots of the sign-in forms, the phone code panel and the main menu, taken by
# the game in a window under a virtual X display, connected to a real khela-server;
# each picture is checked for its size and for the colours where the scenes put them.
# Exits 77 (skipped) where no virtual display is available.
set -euo pipefail
SERVER=$1 GAME=$2 CHECK=$3 OUT=$4
HERE=$(cd "$(dirname "$0")" && pwd)
command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run not found: skipped"; exit 77; }
source "$HERE/../../support/e2e_lib.sh"
e2e_init accounts-screens
rm -rf "$OUT"
mkdir -p "$OUT"

e2e_start_server "$SERVER" "$work/server.log" --data-dir "$work/server"

# A folder of 25 two-coloured pictures (160 x 100) and one sub-folder for the picker.
mkdir -p "$work/pictures/sub"
for i in $(seq 0 24); do
  "$CHECK" --make "$work/pictures/$(printf 'p%02d.png' "$i")" 160 100 "$(printf '%02x6040' $((40 + i * 8)))" 2f5fa0 ||
    fail "test picture"
done
sed -e "s#@OUT@#$OUT#g" -e "s#@SMS@#$work/server/outbox/sms#g" -e "s#@PICS@#$work/pictures#g" \
  "$HERE/screens.jsonl" >"$work/screens.jsonl"
export SDL_AUDIODRIVER=dummy
# The window system's libraries leave allocations behind at exit (see the app's window tests).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" "$GAME" --server "$base" \
  --data-dir "$work/device" --script "$work/screens.jsonl" >"$work/game.log" 2>&1 || fail "window run"

# 540 x 960 window, canvas scale 0.5. The felt backdrop is 1f5c45 at the top (0f2c22 under
# the code panel's scrim); fields are white.
"$CHECK" "$OUT/signin.png" 540 960 5,5=1f5c45 300,310=ffffff || fail "sign-in screenshot"
"$CHECK" "$OUT/register.png" 540 960 5,5=1f5c45 400,310=ffffff || fail "registration screenshot"
"$CHECK" "$OUT/otp.png" 540 960 5,5=0f2c22 370,420=ffffff || fail "code panel screenshot"
"$CHECK" "$OUT/menu.png" 540 960 5,5=1f5c45 205,778=ffffff || fail "menu screenshot"
"$CHECK" "$OUT/picker.png" 540 960 || fail "picker screenshot"
"$CHECK" "$OUT/crop.png" 540 960 || fail "crop screenshot"
echo "screenshots: ok"
