#!/usr/bin/env bash
# Screenshots of the sign-in forms, the phone code panel and the main menu, taken by
# the game in a window under a virtual X display, connected to a real khela-server;
# each picture is checked for its size and for the colours where the scenes put them.
# Exits 77 (skipped) where no virtual display is available.
set -uo pipefail
SERVER=$1 GAME=$2 CHECK=$3 OUT=$4
HERE=$(cd "$(dirname "$0")" && pwd)
command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run not found: skipped"; exit 77; }
rm -rf "$OUT"
mkdir -p "$OUT"
server_pid=""
cleanup() { if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null; fi; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; cat "$OUT/server.log" >&2 2>/dev/null; exit 1; }

"$SERVER" --listen "127.0.0.1:0" --data-dir "$OUT/server" >"$OUT/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 1 100); do grep -q "ready on" "$OUT/server.log" 2>/dev/null && break; sleep 0.1; done
port=$(sed -n 's/.*ready on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$OUT/server.log" | head -n1)
[ -n "$port" ] || fail "server did not get ready"

# A folder of 25 two-coloured pictures (160 x 100) and one sub-folder for the picker.
mkdir -p "$OUT/pictures/sub"
for i in $(seq 0 24); do
  "$CHECK" --make "$OUT/pictures/$(printf 'p%02d.png' "$i")" 160 100 "$(printf '%02x6040' $((40 + i * 8)))" 2f5fa0 ||
    fail "test picture"
done
sed -e "s#@OUT@#$OUT#g" -e "s#@SMS@#$OUT/server/outbox/sms#g" -e "s#@PICS@#$OUT/pictures#g" \
  "$HERE/screens.jsonl" >"$OUT/screens.jsonl"
export SDL_AUDIODRIVER=dummy
# The window system's libraries leave allocations behind at exit (see the app's window tests).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" "$GAME" --server "http://127.0.0.1:$port" \
  --data-dir "$OUT/device" --script "$OUT/screens.jsonl" >"$OUT/game.log" 2>&1 || { cat "$OUT/game.log" >&2; fail "window run"; }

# 540 x 960 window, canvas scale 0.5. The felt backdrop is 1f5c45 at the top (0f2c22 under
# the code panel's scrim); fields are white.
"$CHECK" "$OUT/signin.png" 540 960 5,5=1f5c45 300,310=ffffff || fail "sign-in screenshot"
"$CHECK" "$OUT/register.png" 540 960 5,5=1f5c45 400,310=ffffff || fail "registration screenshot"
"$CHECK" "$OUT/otp.png" 540 960 5,5=0f2c22 370,420=ffffff || fail "code panel screenshot"
"$CHECK" "$OUT/menu.png" 540 960 5,5=1f5c45 330,700=ffffff || fail "menu screenshot"
"$CHECK" "$OUT/picker.png" 540 960 || fail "picker screenshot"
"$CHECK" "$OUT/crop.png" 540 960 || fail "crop screenshot"
echo "screenshots: ok"
