#!/usr/bin/env bash
# The board's motion strips, painted headless on the fixed clock: both are written, each
# the size of its frames side by side (270 x 480 a frame: eight for the roll, ten for the
# capture), and the same run twice paints the same pictures.
set -uo pipefail
motion=$1 check=$2 out=$3
rm -rf "$out"
mkdir -p "$out/a" "$out/b"
"$motion" "$out/a" >/dev/null || { echo "khela-board-motion failed: $?"; exit 1; }
"$motion" "$out/b" >/dev/null || { echo "khela-board-motion failed on the second run: $?"; exit 1; }
"$check" "$out/a/board-roll.png" 2160 480 || exit 1
"$check" "$out/a/board-capture.png" 2700 480 || exit 1
for strip in board-roll board-capture; do
  cmp -s "$out/a/$strip.png" "$out/b/$strip.png" || { echo "$strip differs between two runs"; exit 1; }
done
echo "board motion strips checked in $out"
