# Sourced by end-to-end scripts. start_khela_server SERVER DATA_DIR LOG [ARGS...]
# starts khela-server on a free loopback port (port 0: the ready line names the one the
# system picked), waits for its ready line and sets `server_pid` and `port`; it returns
# non-zero when the server does not get ready within 10 s. stop_khela_server stops it.
start_khela_server() {
  local server=$1 data=$2 log=$3
  shift 3
  "$server" --listen "127.0.0.1:0" --data-dir "$data" "$@" >"$log" 2>&1 &
  server_pid=$!
  for _ in $(seq 1 100); do
    grep -q "ready on" "$log" 2>/dev/null && break
    sleep 0.1
  done
  port=$(sed -n 's/.*ready on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$log" | head -n1)
  [ -n "$port" ]
}

stop_khela_server() {
  if [ -n "${server_pid:-}" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    server_pid=""
  fi
}
