#!/usr/bin/env bash
# Screenshots of the shell on the main menu, a rewarded ad playing with its countdown,
# the reward wheel at rest and the fortune wheel, taken by the game in a window under a
# virtual X display on a real khela-server (3 s rewarded ads); each picture is checked
# for its size and for colours where the screens put them. Exits 77 (skipped) where no
# virtual display is available.
set -euo pipefail
SERVER=$1 GAME=$2 CHECK=$3 OUT=$4
HERE=$(cd "$(dirname "$0")" && pwd)
command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run not found: skipped"; exit 77; }
source "$HERE/../../support/e2e_lib.sh"
e2e_init ads-screens
rm -rf "$OUT"
mkdir -p "$OUT"

e2e_start_server "$SERVER" "$work/server.log" --data-dir "$work/server" --rewarded-ad-seconds 3

sed -e "s#@OUT@#$OUT#g" -e "s#@SMS@#$work/server/outbox/sms#g" "$HERE/screens.jsonl" >"$work/screens.jsonl"
export SDL_AUDIODRIVER=dummy
# The window system's libraries leave allocations behind at exit (see the app's window tests).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
timeout 150 xvfb-run -a -s "-screen 0 1280x1024x24" "$GAME" --server "$base" \
  --data-dir "$work/device" --script "$work/screens.jsonl" >"$work/game.log" 2>&1 || fail "window run"

# 540 x 960 window, canvas scale 0.5. Menu: the felt backdrop 1f5c45 at the top, the
# referral field's white, the Down bar fbf6ea. The ad: its creative's backdrop fills the
# screen. The wheels: their screen's felt 1f5c45 at the top and the gold body f5b72a of
# the wheel's rim at its left.
"$CHECK" "$OUT/shell_menu.png" 540 960 5,5=1f5c45 205,778=ffffff 10,950=fbf6ea || fail "shell on the menu"
"$CHECK" "$OUT/ad_countdown.png" 540 960 || fail "ad with its countdown"
"$CHECK" "$OUT/reward_wheel.png" 540 960 5,5=1f5c45 60,380=f5b72a || fail "reward wheel"
"$CHECK" "$OUT/fortune_wheel.png" 540 960 5,5=1f5c45 60,380=f5b72a || fail "fortune wheel"
echo "screenshots: ok"
