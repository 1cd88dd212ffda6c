#!/usr/bin/env bash
# The demo scene in a window under a virtual X display:
# 1. a screenshot after 30 frames, checked for the window's size, not one flat colour,
#    and the colours of the background, two sprites, the panel and the button where the
#    scene puts them;
# 2. the same at another window size;
# 3. a script run in the window whose screenshot step saves the greeting frame, and a
#    --screenshot after the script ended; both must be proper pictures of the window.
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
# Under the sanitizers: the window system's libraries that SDL loads and unloads again
# (D-Bus, X11) leave allocations behind at exit that can no longer be told apart from
# ours, so leak checking is off for these window runs only. Memory errors are still
# caught here, and leaks everywhere else (the headless runs and the unit tests).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
run() { xvfb-run -a -s "-screen 0 1280x1024x24" "$khela" --offline --data-dir "$out/data" "$@"; }

run --scene Demo --screenshot frames.png --frames 30 || { echo "khela --frames failed: $?"; exit 1; }
# 540 x 960 window; camera half-height 5 units (96 px a unit); canvas scale 0.5.
#   10,10     background         1d2b3a
#   135,172   the blue square    3c8de0   (world -1.4, 3.2)
#   269,172   the green disc     4cc06a   (world 0, 3.2)
#   60,860    the panel          f4f1e8
#   180,690   the Greet button   e06c3c
"$check" frames.png 540 960 10,10=1d2b3a 135,172=3c8de0 269,172=4cc06a 60,860=f4f1e8 180,690=e06c3c || exit 1

# Another window size: the picture (and the engine's screen) follow the window; the
# panel still sits at the same place relative to the screen (canvas scale 2/3 here).
run --scene Demo --screenshot sized.png --frames 5 --width 720 --height 1280 || { echo "khela --width failed: $?"; exit 1; }
"$check" sized.png 720 1280 10,10=1d2b3a 80,1147=f4f1e8 || exit 1

run --scene Demo --script "$script" --screenshot after-script.png || { echo "khela --script failed: $?"; exit 1; }
"$check" script-step.png 540 960 10,10=1d2b3a 60,860=f4f1e8 || exit 1
"$check" after-script.png 540 960 10,10=1d2b3a 60,860=f4f1e8 || exit 1
echo "screenshots checked in $out"
