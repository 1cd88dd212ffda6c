#!/usr/bin/env bash
# End to end: the publisher makes a key and signs a package with khela-publish outside
# the server's folder; a real khela-server publishes the package with that signature;
# the headless game's update window runs against it. The signed, intact package is
# downloaded into the data folder's temp.apk and handed to the system opener, also
# after the player registered and signed out; once the package on the server is
# tampered with, it is refused and deleted; with no publisher key nothing is fetched or
# opened. Every wait is bounded; every process started here is stopped on exit.
set -euo pipefail
SERVER=$1
GAME=$2
PUBLISH=$3
HERE=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/khela-update-e2e-XXXXXX")
server_pid=""
drain_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  if [ -n "$drain_pid" ]; then wait "$drain_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; echo "--- server log ---" >&2; cat "$work/server.log" >&2 || true; exit 1; }

data="$work/server"
mkdir -p "$work/publisher"
key=$("$PUBLISH" keygen --key "$work/publisher/publisher.key") || fail "khela-publish keygen"
[[ "$key" =~ ^[0-9a-f]{64}$ ]] || fail "khela-publish keygen printed no key"
head -c 300000 /dev/urandom >"$work/khela-9.0.apk"
"$PUBLISH" sign --key "$work/publisher/publisher.key" --version 9.0 --package "$work/khela-9.0.apk" \
  --signature "$work/publisher/khela-9.0.sig" >/dev/null || fail "khela-publish sign"
"$SERVER" admin publish-update --data-dir "$data" --version 9.0 --package "$work/khela-9.0.apk" \
  --signature "$work/publisher/khela-9.0.sig" >/dev/null || fail "publish-update"
[ ! -e "$data/update-keys" ] || fail "the server's folder holds a publisher key"

# Port 0: the system picks a free port; the ready line names it. The log is read from
# a pipe as it is written, so the wait ends at the line itself (or after 30 s).
mkfifo "$work/log.pipe"
"$SERVER" --listen "127.0.0.1:0" --data-dir "$data" 2>"$work/log.pipe" &
server_pid=$!
exec 3<"$work/log.pipe"
port=""
while IFS= read -r -t 30 line <&3; do
  echo "$line" >>"$work/server.log"
  if [[ "$line" =~ ready\ on\ 127\.0\.0\.1:([0-9]+) ]]; then port=${BASH_REMATCH[1]}; break; fi
done
[ -n "$port" ] || fail "server did not get ready"
cat <&3 >>"$work/server.log" &
drain_pid=$!
exec 3<&-

run_game() {  # data folder, script, extra flags...
  local dir=$1 script=$2
  shift 2
  timeout 120 "$GAME" --headless --server "http://127.0.0.1:$port" --data-dir "$dir" --script "$script" "$@" \
    >"$dir.log" 2>&1 || { cat "$dir.log" >&2; fail "script $(basename "$script")"; }
}

# 1. Published and intact: handed to the opener, the bytes exactly the package's.
run_game "$work/device1" "$HERE/update_opened.jsonl" --update-key "$key"
grep -qF "Open with system: $work/device1/temp.apk" "$work/device1.log" || fail "the package was not handed to the opener"
cmp -s "$work/device1/temp.apk" "$work/khela-9.0.apk" || fail "the opened package differs from the published one"

# 2. After registering and signing out, the build's key still checks the update.
run_game "$work/device4" "$HERE/update_after_sign_out.jsonl" --update-key "$key"
grep -qF "Open with system: $work/device4/temp.apk" "$work/device4.log" || fail "no update after signing out"
cmp -s "$work/device4/temp.apk" "$work/khela-9.0.apk" || fail "the package after signing out differs"

# 3. The package on the server changed after signing: refused, deleted, never opened.
printf 'X' | dd of="$data/updates/khela-9.0.apk" bs=1 seek=1000 conv=notrunc status=none
cmp -s "$data/updates/khela-9.0.apk" "$work/khela-9.0.apk" && fail "the package was not tampered with"
run_game "$work/device2" "$HERE/update_refused.jsonl" --update-key "$key"
grep -q "Open with system" "$work/device2.log" && fail "a tampered package was opened"
[ ! -e "$work/device2/temp.apk" ] || fail "a tampered package was left in the data folder"

# 4. No publisher key: nothing is fetched or opened.
run_game "$work/device3" "$HERE/update_no_key.jsonl"
grep -q "Open with system" "$work/device3.log" && fail "a package was opened without a key"
[ ! -e "$work/device3/temp.apk" ] || fail "a package was downloaded without a key"
echo "update end to end: ok"
