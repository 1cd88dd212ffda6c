#!/usr/bin/env bash
# Runs the demo scene in a window under a virtual X display, takes a screenshot after
# 30 frames and checks it: the window's size, not one flat colour, and the colours of
# the background, a sprite, the panel and the button where the scene puts them.
# Exits 77 (skipped) where no virtual display is available.
set -uo pipefail
khela=$1 check=$2 out=$3
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run not found: skipped"
  exit 77
fi
rm -f "$out"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export SDL_AUDIODRIVER=dummy
xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$khela" --scene Demo --screenshot "$out" --frames 30 --data-dir "$data" || { echo "khela failed: $?"; exit 1; }
[ -s "$out" ] || { echo "no screenshot written"; exit 1; }
# 540 x 960 window; camera half-height 5 units (96 px a unit); canvas scale 0.5.
#   10,10     background         1d2b3a
#   135,172   the blue square    3c8de0   (world -1.4, 3.2)
#   269,172   the green disc     4cc06a   (world 0, 3.2)
#   60,860    the panel          f4f1e8
#   180,690   the Greet button   e06c3c
exec "$check" "$out" 540 960 10,10=1d2b3a 135,172=3c8de0 269,172=4cc06a 60,860=f4f1e8 180,690=e06c3c
