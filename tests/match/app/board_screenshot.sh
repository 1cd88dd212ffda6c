#!/usr/bin/env bash
# The board in a window under a virtual X display, computer against computer: a picture
# taken mid-match must be the window's size, not one flat colour, and show the table,
# the Red and Yellow bases and the board's frame where the scene puts them.
# Exits 77 (skipped) where no virtual display is available.
set -uo pipefail
khela=$1 check=$2 out=$3 script=$4
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run not found: skipped"
  exit 77
fi
rm -rf "$out"
mkdir -p "$out"
cd "$out" || exit 1
export SDL_AUDIODRIVER=dummy
xvfb-run -a -s "-screen 0 1280x1024x24" "$khela" --offline --data-dir "$out/data" --scene 2 \
  --board-mode computer-vs-computer --script "$script" || { echo "khela failed: $?"; exit 1; }
# 540 x 960 window, camera half-height 14.5 units: 33.1 px a unit, the origin at 270,480.
#   10,10     the felt, in the corner's shade  123527
#   204,331   the Red base (world -2, 4.5)  d83a34
#   336,629   the Yellow base (2, -4.5)    f0c020
"$check" board.png 540 960 10,10=123527 204,331=d83a34 336,629=f0c020 || exit 1
echo "board screenshot checked in $out"
