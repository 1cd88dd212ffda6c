#!/usr/bin/env bash
# scripts/run refuses what cannot work before it builds anything: no display and no
# script says what to do; a second run on a data folder in use says who holds it.
set -uo pipefail
RUN=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/khela-run-test-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; cat "$work/out" >&2; exit 1; }

# 1. No display, no script.
env -u DISPLAY -u WAYLAND_DISPLAY KHELA_DATA="$work/a" "$RUN" >"$work/out" 2>&1
[ $? -eq 2 ] || fail "no display: expected exit 2"
grep -q "no display" "$work/out" || fail "no display: not said"
grep -q -- "--script FILE" "$work/out" || fail "no display: does not say what to do"
[ ! -e "$work/a" ] || fail "no display: the data folder was made"

# 2. A data folder another scripts/run holds (its lock taken by this shell, as that run holds it).
mkdir -p "$work/b"
echo 4242 >"$work/b/run.pid"
exec 8>"$work/b/run.lock"
flock -n 8 || fail "could not take the lock"
DISPLAY=:99 KHELA_DATA="$work/b" "$RUN" >"$work/out" 2>&1
[ $? -eq 1 ] || fail "second run: expected exit 1"
grep -q "another scripts/run is already running on $work/b (process 4242)" "$work/out" || fail "second run: not said"
echo "scripts/run refusals: ok"
