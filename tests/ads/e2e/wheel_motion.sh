#!/usr/bin/env bash
# The reward wheel's motion strips, painted headless on the fixed clock: both are
# written, each eight frames of 270 x 480 side by side, and the same run twice paints the
# same pictures (nothing in them depends on the wall clock).
set -uo pipefail
motion=$1 check=$2 out=$3
rm -rf "$out"
mkdir -p "$out/a" "$out/b"
"$motion" "$out/a" >/dev/null 2>&1 || { echo "khela-wheel-motion failed: $?"; exit 1; }
"$motion" "$out/b" >/dev/null 2>&1 || { echo "khela-wheel-motion failed on the second run: $?"; exit 1; }
for strip in wheel-landing coin-flight; do
  "$check" "$out/a/$strip.png" 2160 480 || exit 1
  cmp -s "$out/a/$strip.png" "$out/b/$strip.png" || { echo "$strip differs between two runs"; exit 1; }
done
echo "wheel motion strips checked in $out"
