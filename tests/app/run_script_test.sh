#!/usr/bin/env bash
# scripts/run: it refuses what cannot work before it starts anything (no display and no
# script; a data folder in use; a script that is not there, looked for from the folder
# it was started in), hands the game its paths made absolute, and stops everything it
# started on every way out. The run part uses a build folder of stand-ins (KHELA_BUILD):
# a server that prints its ready line and a game that records its arguments; both
# record the TERM that stops them and run until it comes.
set -uo pipefail
RUN=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
source "$(dirname "$0")/../support/e2e_lib.sh"
e2e_init run-script
out="$work/out.log"
# A failing check still stops a run in progress the way Ctrl+C would, so nothing it
# started outlives the test.
run_pid=""
eval "lib_$(declare -f fail)"
fail() {
  [ -n "$run_pid" ] && kill -INT -- "-$run_pid" 2>/dev/null && wait "$run_pid" 2>/dev/null
  lib_fail "$@"
}

# 1. No display, no script.
env -u DISPLAY -u WAYLAND_DISPLAY KHELA_DATA="$work/a" "$RUN" >"$out" 2>&1
[ $? -eq 2 ] || fail "no display: expected exit 2"
grep -q "no display" "$out" || fail "no display: not said"
grep -q -- "--script FILE" "$out" || fail "no display: does not say what to do"
[ ! -e "$work/a" ] || fail "no display: the data folder was made"

# 2. A data folder another scripts/run holds (its lock taken by this shell, as that run holds it).
mkdir -p "$work/b"
echo 4242 >"$work/b/run.pid"
exec 8>"$work/b/run.lock"
flock -n 8 || fail "could not take the lock"
DISPLAY=:99 KHELA_DATA="$work/b" "$RUN" >"$out" 2>&1
[ $? -eq 1 ] || fail "second run: expected exit 1"
grep -q "another scripts/run is already running on $work/b (process 4242)" "$out" || fail "second run: not said"
exec 8>&-

# 3. A relative script path is looked for where the caller stands, before anything starts.
mkdir -p "$work/here"
(cd "$work/here" && env -u DISPLAY KHELA_DATA="$work/c" KHELA_BUILD="$work/none" "$RUN" --script steps.jsonl) >"$out" 2>&1
[ $? -eq 2 ] || fail "missing script: expected exit 2"
grep -q "no script file to read at $work/here/steps.jsonl" "$out" || fail "missing script: not said where"
[ ! -e "$work/c" ] || fail "missing script: the data folder was made"

# The stand-in build.
bin="$work/build"
mkdir -p "$bin/server" "$bin/src/app"
cat >"$bin/server/khela-server" <<STANDIN
#!/usr/bin/env bash
echo \$\$ >"$work/server.pid"
trap 'kill \$idle; echo TERM >"$work/server.term"; exit 0' TERM
echo "ready on 127.0.0.1:1" >&2
sleep 600 & idle=\$!
wait \$idle
STANDIN
cat >"$bin/src/app/khela" <<STANDIN
#!/usr/bin/env bash
printf '%s\n' "\$@" >"$work/game.args"
echo "\${DISPLAY:-}" >"$work/game.display"
trap 'kill \$idle; echo TERM >"$work/game.term"; exit 0' TERM
[ "\${STANDIN_GAME:-}" = quits ] && exit 3
echo \$\$ >"$work/game.pid"
sleep 600 & idle=\$!
wait \$idle
STANDIN
chmod +x "$bin/server/khela-server" "$bin/src/app/khela"
echo '{"wait": 0.1}' >"$work/here/steps.jsonl"
gone() { ! kill -0 "$(cat "$1")" 2>/dev/null; }

# 4. The game ends by itself: its exit code is the run's, the server is stopped, run.pid removed.
(cd "$work/here" && env -u DISPLAY STANDIN_GAME=quits KHELA_DATA="$work/d" KHELA_BUILD="$bin" "$RUN" --script steps.jsonl) >"$out" 2>&1
[ $? -eq 3 ] || fail "game ended: expected its exit 3"
grep -qx -- "$work/here/steps.jsonl" "$work/game.args" || fail "game ended: the script path is not absolute"
grep -qx -- "--data-dir" "$work/game.args" && grep -qx -- "$work/d/client" "$work/game.args" || fail "game ended: not in client/"
[ -e "$work/server.term" ] && gone "$work/server.pid" || fail "game ended: the server was not stopped"
[ ! -e "$work/d/run.pid" ] || fail "game ended: run.pid left"
rm -f "$work"/*.term "$work"/*.pid

# 5. Ctrl+C: the terminal's SIGINT to the whole process group while the game runs.
(cd "$work/here" && exec setsid env -u DISPLAY KHELA_DATA="$work/e" KHELA_BUILD="$bin" "$RUN" --script=steps.jsonl) >"$out" 2>&1 &
run_pid=$!
e2e_track "$run_pid"
for _ in $(seq 1 100); do [ -s "$work/game.pid" ] && break; sleep 0.1; done
[ -s "$work/game.pid" ] || fail "ctrl+c: the game did not start"
grep -qx -- "--script=$work/here/steps.jsonl" "$work/game.args" || fail "ctrl+c: --script= not made absolute"
kill -INT -- "-$run_pid"
wait "$run_pid"
rc=$?
run_pid=""
[ "$rc" -eq 130 ] || fail "ctrl+c: expected exit 130, got $rc"
[ -e "$work/game.term" ] && gone "$work/game.pid" || fail "ctrl+c: the game was not stopped"
[ -e "$work/server.term" ] && gone "$work/server.pid" || fail "ctrl+c: the server was not stopped"
[ ! -e "$work/e/run.pid" ] || fail "ctrl+c: run.pid left"
rm -f "$work"/*.term "$work"/*.pid

# 6. A virtual display of its own (when Xvfb is here): the game opens on it, and a Ctrl+C
# stops the game before the display, which goes too.
if command -v Xvfb >/dev/null 2>&1; then
  (cd "$work/here" && exec setsid env -u DISPLAY KHELA_XVFB=1 KHELA_DATA="$work/f" KHELA_BUILD="$bin" "$RUN") >"$out" 2>&1 &
  run_pid=$!
  e2e_track "$run_pid"
  for _ in $(seq 1 100); do [ -s "$work/game.pid" ] && break; sleep 0.1; done
  [ -s "$work/game.pid" ] || fail "virtual display: the game did not start"
  display=$(cat "$work/game.display")
  [[ $display =~ ^:[0-9]+$ ]] || fail "virtual display: the game got DISPLAY '$display'"
  [ -S "/tmp/.X11-unix/X${display#:}" ] || fail "virtual display: no X server on $display"
  kill -INT -- "-$run_pid"
  wait "$run_pid"
  run_pid=""
  [ -e "$work/game.term" ] && gone "$work/game.pid" || fail "virtual display: the game was not stopped"
  [ ! -e "/tmp/.X11-unix/X${display#:}" ] || fail "virtual display: Xvfb on $display was left running"
  [ ! -e "$work/f/run.pid" ] || fail "virtual display: run.pid left"
fi
echo "scripts/run: ok"
