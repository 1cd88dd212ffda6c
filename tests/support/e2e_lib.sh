# Shared start-up for the end-to-end scripts. Source it after `set -euo pipefail`:
#   e2e_init <name>                    makes the scratch folder $work; every process
#                                      started through e2e_track is killed on exit and
#                                      the folder removed
#   e2e_start_server <server> <log> [args...]
#                                      starts khela-server on 127.0.0.1:$port (a free
#                                      port the system picks when $port is unset), waits
#                                      for its ready line and sets $port, $server_pid,
#                                      $base (http://...) and $url (ws://...)
#   await_line <file> <regex> [seconds] waits for a line of a growing file
#   fail <message>                     prints the message and the tail of every log in
#                                      $work, and stops the script
# Every wait is bounded.

e2e_pids=()

e2e_track() { e2e_pids+=("$1"); }

e2e_cleanup() {
  local p
  for p in "${e2e_pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  for p in "${e2e_pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}

e2e_init() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/khela-$1-e2e-XXXXXX")
  trap e2e_cleanup EXIT
}

fail() {
  local f
  echo "FAIL: $*" >&2
  for f in "$work"/*.log; do
    [ -f "$f" ] || continue
    echo "--- $(basename "$f") ---" >&2
    tail -n 60 "$f" >&2 || true
  done
  exit 1
}

# Blocks until FILE holds a line matching the extended regex PATTERN (at most
# SECONDS), then stops its reader: `timeout` passes the TERM on to its tail.
await_line() {
  local file=$1 pattern=$2 seconds=${3:-10} found=1 line fd reader
  exec {fd}< <(exec timeout "$seconds" tail -n +1 -F "$file" 2>/dev/null)
  reader=$!
  while IFS= read -r -u "$fd" line; do
    if [[ $line =~ $pattern ]]; then found=0; break; fi
  done
  kill "$reader" 2>/dev/null || true
  exec {fd}<&-
  return $found
}

e2e_start_server() {
  local server=$1 log=$2
  shift 2
  "$server" --listen "127.0.0.1:${port:-0}" "$@" >"$log" 2>&1 &
  server_pid=$!
  e2e_track "$server_pid"
  await_line "$log" "ready on" 20 || fail "server did not get ready"
  port=$(sed -n 's/.*ready on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$log" | tail -n1)
  [ -n "$port" ] || fail "no port in the ready line"
  base="http://127.0.0.1:$port"
  url="ws://127.0.0.1:$port"
}

# The keys of the top-level object of the compact JSON on stdin, one a line (the
# players of `admin get users`: email ids and phone numbers alike, none of the keys
# nested in their records).
json_top_keys() {
  awk 'BEGIN { RS = "\0" } {
    depth = 0; instr = 0; esc = 0; key = ""
    for (i = 1; i <= length($0); i++) {
      c = substr($0, i, 1)
      if (instr) {
        if (esc) esc = 0
        else if (c == "\\") esc = 1
        else if (c == "\"") { instr = 0; if (depth == 1) last = key }
        else if (depth == 1) key = key c
        continue
      }
      if (c == "\"") { instr = 1; key = ""; last = "" }
      else if (c == "{" || c == "[") depth++
      else if (c == "}" || c == "]") depth--
      else if (c == ":" && depth == 1 && last != "") { print last; last = "" }
      else if (c != " " && c != "\n" && c != "\t") last = ""
    }
  }'
}
