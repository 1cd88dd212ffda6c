#!/usr/bin/env bash
# A small cluster inside this machine: four test hosts in network namespaces on one
# bridge (no route out), a PostgreSQL primary with a synchronous standby, three NATS
# nodes, three khela-server nodes on that store and bus, and haproxy in front:
#
#   host 1 (10.78.0.1): PostgreSQL primary, NATS n1, khela-server 1
#   host 2 (10.78.0.2): PostgreSQL synchronous standby, NATS n2, khela-server 2
#   host 3 (10.78.0.3): NATS n3, khela-server 3
#   host 4 (10.78.0.4): haproxy (port 8080) and the test clients
#
# Cases (all by default, or the ones named after the programs):
#   listener   a value and a child listener on node 1 hear writes made through node 2
#              and node 3, and a player signed up through haproxy signs in on any node;
#   nats-kill  NATS n1 (node 1's) is killed: node 1 moves to another NATS node, writes
#              through node 2 go on, and node 1's listeners end at the latest value.
#   node-kill  khela-server 1 is SIGKILLed: signing in through haproxy goes on (on the
#              other nodes), and a listener on node 2 still hears writes through node 3;
#   pg-kill    the PostgreSQL primary is SIGKILLed under a write load through node 2 and
#              the standby promoted: every acknowledged write is there, and writes are
#              answered again within 15 s;
#   bench      (only when named) durable writes for 10 s from 3*N clients (N: the
#              environment's KHELA_BENCH_CLIENTS, default 4), first all on node 1, then
#              N on each node; prints the acknowledged writes per second; then 20
#              writes through node 2, one at a time, each timed from the moment its
#              writer (a client process) has its answer and ends to the moment node 1's
#              listener hears it (median and largest; below 0: heard before that).
#
#   tests/cluster/cluster.sh KHELA_SERVER E2E_CLIENT [case...]
# Needs root, ip, PostgreSQL 15, nats-server and haproxy (scripts/bootstrap installs
# them); without them it exits 77 (skipped). Removes every namespace, process and
# folder it made, however it ends.
set -euo pipefail
SERVER=$(readlink -f "$1")
CLIENT=$(readlink -f "$2")
shift 2
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(listener nats-kill node-kill pg-kill)
pg_bin=/usr/lib/postgresql/15/bin

if [ "$(id -u)" -ne 0 ] || [ ! -x "$pg_bin/initdb" ] || ! command -v ip >/dev/null ||
   ! command -v nats-server >/dev/null || ! command -v haproxy >/dev/null; then
  echo "skipped: needs root, ip, PostgreSQL 15, nats-server and haproxy (scripts/bootstrap installs them)"
  exit 77
fi

source "$(dirname "$0")/../support/e2e_lib.sh"
e2e_init cluster
chmod 755 "$work"
started=$(date +%s.%N)
# Seconds since a `date +%s.%N` reading.
since() { awk -v a="$1" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }'; }
# The processes whose parent is $1 (from /proc: field 4 of stat, after the name's parenthesis).
children_of() {
  local f
  for f in /proc/[0-9]*/stat; do
    awk -v p="$1" '{ sub(/^.*\) /, ""); if ($2 == p) { split(FILENAME, d, "/"); print d[3] } }' "$f" 2>/dev/null || true
  done
}

# Names of this run's own: several runs may share the machine.
tag=$(printf '%04x' $((RANDOM % 65536)))
hub="kchub$tag"
hosts=(1 2 3 4)
ns() { echo "kc$tag-$1"; }
# Runs a command on a host. Programs left running are started with `ip netns exec` itself
# (not through this function), so that $! is the program and a kill reaches it.
on() { local h=$1; shift; ip netns exec "$(ns "$h")" "$@"; }
made_ns=()

cleanup_cluster() {
  local h
  for h in 1 2; do
    if [ -f "$work/pg$h/postmaster.pid" ]; then
      on "$h" runuser -u postgres -- "$pg_bin/pg_ctl" -D "$work/pg$h" -m immediate -w stop >/dev/null 2>&1 || true
    fi
  done
  local p
  for p in "${e2e_pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  for p in "${e2e_pids[@]}"; do wait "$p" 2>/dev/null || true; done
  # A process left in a namespace (a child of a killed one) goes with it.
  for n in "${made_ns[@]}"; do
    ip netns pids "$n" 2>/dev/null | xargs -r kill -9 2>/dev/null || true
    ip netns del "$n" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup_cluster EXIT

# --- hosts -------------------------------------------------------------------
if ! ip netns add "$hub" 2>/dev/null; then
  echo "skipped: network namespaces cannot be made here"
  exit 77
fi
made_ns+=("$hub")
ip -n "$hub" link add br0 type bridge
ip -n "$hub" link set br0 up
for h in "${hosts[@]}"; do
  ip netns add "$(ns "$h")"; made_ns+=("$(ns "$h")")
  ip link add "kv$tag$h" type veth peer name "kh$tag$h"
  ip link set "kv$tag$h" netns "$(ns "$h")"
  ip link set "kh$tag$h" netns "$hub"
  ip -n "$hub" link set "kh$tag$h" master br0
  ip -n "$hub" link set "kh$tag$h" up
  ip -n "$(ns "$h")" link set lo up
  ip -n "$(ns "$h")" addr add "10.78.0.$h/24" dev "kv$tag$h"
  ip -n "$(ns "$h")" link set "kv$tag$h" up
done
addr() { echo "10.78.0.$1"; }

# --- PostgreSQL: primary on host 1, synchronous standby on host 2 --------------
pg_conf() {  # data folder, host
  cat >>"$1/postgresql.conf" <<CONF
listen_addresses = '$(addr "$2")'
unix_socket_directories = '$work/sock$2'
wal_level = replica
max_wal_senders = 5
max_connections = 300
CONF
}
mkdir "$work/pg1" "$work/pg2" && chown postgres "$work/pg1" "$work/pg2" && chmod 700 "$work/pg1" "$work/pg2"
runuser -u postgres -- "$pg_bin/initdb" -D "$work/pg1" -A trust -U postgres --no-sync >/dev/null
pg_conf "$work/pg1" 1
cat >>"$work/pg1/pg_hba.conf" <<CONF
host all all 10.78.0.0/24 trust
host replication all 10.78.0.0/24 trust
CONF
pg_start() {  # host
  on "$1" runuser -u postgres -- "$pg_bin/pg_ctl" -D "$work/pg$1" -l "$work/pglog/pg$1.log" -w start >/dev/null ||
    fail "PostgreSQL on host $1 did not start: $(tail -5 "$work/pglog/pg$1.log")"
}
mkdir "$work/pglog" "$work/sock1" "$work/sock2" && chown postgres "$work/pglog" "$work/sock1" "$work/sock2"
pg_start 1
on 2 runuser -u postgres -- "$pg_bin/pg_basebackup" -h "$(addr 1)" -U postgres -D "$work/pg2" -R -X stream -c fast
sed -i "/^listen_addresses = /d; /^unix_socket_directories = /d" "$work/pg2/postgresql.conf"
cat >>"$work/pg2/postgresql.conf" <<CONF
listen_addresses = '$(addr 2)'
unix_socket_directories = '$work/sock2'
CONF
# After the line pg_basebackup wrote there: the standby's name, which the primary waits for.
echo "primary_conninfo = 'host=$(addr 1) user=postgres application_name=standby2'" >>"$work/pg2/postgresql.auto.conf"
pg_start 2
# A commit is answered once the standby has it too.
on 1 runuser -u postgres -- psql -qAt -h "$work/sock1" -U postgres -c "ALTER SYSTEM SET synchronous_standby_names = 'standby2'" >/dev/null
on 1 runuser -u postgres -- psql -qAt -h "$work/sock1" -U postgres -c "SELECT pg_reload_conf()" >/dev/null
for _ in $(seq 100); do
  state=$(on 1 runuser -u postgres -- psql -qAt -h "$work/sock1" -U postgres \
    -c "SELECT sync_state FROM pg_stat_replication WHERE application_name = 'standby2'")
  [ "$state" = sync ] && break
  sleep 0.1
done
[ "$state" = sync ] || fail "the standby is not synchronous (state: ${state:-none})"
db="postgresql://postgres@$(addr 1):5432,$(addr 2):5432/postgres?target_session_attrs=read-write&keepalives=1&keepalives_idle=1&keepalives_interval=1&keepalives_count=2&tcp_user_timeout=2000&connect_timeout=2"

# --- NATS: three nodes in one cluster -----------------------------------------
routes="nats://$(addr 1):6222,nats://$(addr 2):6222,nats://$(addr 3):6222"
start_nats() {
  local h=$1
  ip netns exec "$(ns "$h")" nats-server -n "n$h" -a "$(addr "$h")" -p 4222 --cluster_name khela --cluster "nats://$(addr "$h"):6222" \
    --routes "$routes" >>"$work/nats$h.log" 2>&1 &
  eval "nats_pid_$h=$!"
  e2e_track "$!"
}
for h in 1 2 3; do start_nats "$h"; done
for h in 1 2 3; do await_line "$work/nats$h.log" "Server is ready" 20 || fail "NATS n$h did not get ready"; done
routes_up() {  # every node has a route to each other one
  local h
  for h in 1 2 3; do
    [ "$(grep -c 'Route connection created' "$work/nats$h.log")" -ge 2 ] || return 1
  done
}
for _ in $(seq 100); do routes_up && break; sleep 0.1; done
routes_up || fail "the NATS routes did not come up"

# --- khela-server nodes -----------------------------------------------------------
start_node() {
  local h=$1
  # Its own NATS node first, the others after: a node that loses its own moves on.
  local bus="nats://$(addr "$h"):4222"
  for o in 1 2 3; do [ "$o" = "$h" ] || bus="$bus,nats://$(addr "$o"):4222"; done
  ip netns exec "$(ns "$h")" "$SERVER" --listen "0.0.0.0:7350" --data-dir "$work/node$h" --db "$db" --nats "$bus" \
    --public-url "http://$(addr 4):8080" >>"$work/node$h.log" 2>&1 &
  eval "node_pid_$h=$!"
  e2e_track "$!"
}
for h in 1 2 3; do start_node "$h"; done
for h in 1 2 3; do await_line "$work/node$h.log" "ready on" 30 || fail "khela-server $h did not get ready"; done

# --- haproxy ------------------------------------------------------------------------
cat >"$work/haproxy.cfg" <<CONF
global
  maxconn 2000
defaults
  mode http
  timeout connect 2s
  timeout client 30s
  timeout server 30s
  timeout tunnel 1h
  option redispatch
frontend front
  bind $(addr 4):8080
  bind 127.0.0.1:8080
  default_backend nodes
backend nodes
  balance roundrobin
  server node1 $(addr 1):7350 check inter 500 fall 2
  server node2 $(addr 2):7350 check inter 500 fall 2
  server node3 $(addr 3):7350 check inter 500 fall 2
CONF
ip netns exec "$(ns 4)" haproxy -W -db -f "$work/haproxy.cfg" >>"$work/haproxy.log" 2>&1 &
e2e_track "$!"
for _ in $(seq 100); do
  on 4 curl -s -o /dev/null --max-time 1 "http://$(addr 4):8080/" && break
  sleep 0.1
done
up=$(since "$started")
echo "cluster up in ${up}s"

# --- the cases --------------------------------------------------------------------
# A client of a node runs on that node's host and reaches it on 127.0.0.1 (plain links go
# to this machine only); the clients of the front run on host 4, where haproxy is.
node_url="ws://127.0.0.1:7350"
front="ws://127.0.0.1:8080"
client() { local h=$1; shift; on "$h" timeout 30 "$CLIENT" "$@" 2>&1; }
set_through() {  # host, relative path, JSON
  client "$1" set "$node_url" "$work/app$1" "$2" "$3" >/dev/null || fail "set $2 through node $1"
}
signed_in=""
sign_in_everywhere() {
  [ -z "$signed_in" ] || return 0
  local out h
  out=$(client 4 signup "$front" "$work/app4" cluster@example.com secret123 "Cluster") || fail "signup through haproxy: $out"
  for h in 1 2 3; do
    out=$(client "$h" signin "$node_url" "$work/app$h" cluster@example.com secret123) || fail "signin on node $h: $out"
  done
  signed_in=1
}
listen_on() {  # host, kind (listen|children), relative path, output file
  ip netns exec "$(ns "$1")" timeout 120 "$CLIENT" "$2" "$node_url" "$work/app$1" "$3" 110 >"$4" 2>/dev/null &
  e2e_track "$!"
}

case_listener() {
  sign_in_everywhere
  set_through 2 Status '"first"'
  set_through 2 Items/a 1
  listen_on 1 listen Status "$work/values1.txt"
  listen_on 1 children Items "$work/children1.txt"
  await_line "$work/values1.txt" '^VALUE "first"$' 20 || fail "no first value on node 1"
  await_line "$work/children1.txt" '^ADDED a 1$' 20 || fail "no first child on node 1"
  set_through 2 Status '"from node 2"'
  await_line "$work/values1.txt" '^VALUE "from node 2"$' 20 || fail "node 1 did not hear node 2's write"
  set_through 3 Items/b 2
  await_line "$work/children1.txt" '^ADDED b 2$' 20 || fail "node 1's child listener did not hear node 3's write"
  echo "case listener: ok"
}

case_nats_kill() {
  sign_in_everywhere
  set_through 2 Status '"before the kill"'
  listen_on 1 listen Status "$work/values2.txt"
  await_line "$work/values2.txt" '^VALUE "before the kill"$' 20 || fail "no first value on node 1"
  kill -9 "$nats_pid_1"
  local k
  for k in $(seq 20); do set_through 2 Status "\"after the kill $k\""; done
  await_line "$work/values2.txt" '^VALUE "after the kill 20"$' 20 ||
    fail "node 1's listener did not end at the latest value: $(tail -3 "$work/values2.txt")"
  grep -q "the NATS link is back" "$work/node1.log" || fail "node 1 did not move to another NATS node"
  start_nats 1
  echo "case nats-kill: ok"
}

[ -z "${KHELA_CLUSTER_HOLD:-}" ] || { echo "holding $work (tag $tag)"; sleep "$KHELA_CLUSTER_HOLD"; }
case_node_kill() {
  sign_in_everywhere
  set_through 3 Status '"before node 1 died"'
  listen_on 2 listen Status "$work/values3.txt"
  await_line "$work/values3.txt" '^VALUE "before node 1 died"$' 20 || fail "no first value on node 2"
  kill -9 "$node_pid_1"
  wait "$node_pid_1" 2>/dev/null || true
  local k out
  # Each new link through the front lands on a node that lives.
  for k in 1 2 3 4; do
    out=$(client 4 signin "$front" "$work/app4-$k" cluster@example.com secret123) ||
      fail "sign-in $k through haproxy after node 1 died: $out"
  done
  set_through 3 Status '"after node 1 died"'
  await_line "$work/values3.txt" '^VALUE "after node 1 died"$' 20 || fail "node 2 did not hear node 3 after node 1 died"
  echo "case node-kill: ok"
}

case_pg_kill() {
  sign_in_everywhere
  ip netns exec "$(ns 2)" timeout 60 "$CLIENT" writes "$node_url" "$work/app2" 100000000 \
    >"$work/pg-acks.txt" 2>"$work/pg-writes.err" &
  local writer=$! postmaster backends k out
  e2e_track "$writer"
  await_line "$work/pg-acks.txt" '^ACK 100$' 30 || fail "the writer made no progress: $(tail -2 "$work/pg-acks.txt")"
  # The primary and every process it started, at once.
  postmaster=$(head -1 "$work/pg1/postmaster.pid")
  backends=$(children_of "$postmaster")
  kill -9 "$postmaster" $backends 2>/dev/null || true
  local killed_at
  killed_at=$(date +%s.%N)
  on 2 runuser -u postgres -- "$pg_bin/pg_ctl" -D "$work/pg2" -w promote >/dev/null || fail "the standby was not promoted"
  wait "$writer" || true
  grep -q '^STOP ' "$work/pg-acks.txt" || fail "the writer did not see the primary go: $(tail -2 "$work/pg-acks.txt")"
  # Service is back once a write is answered again.
  for k in $(seq 150); do
    client 2 set "$node_url" "$work/app2" Status '"after the fail-over"' >/dev/null 2>&1 && break
    sleep 0.1
  done
  local back
  back=$(since "$killed_at")
  awk -v b="$back" 'BEGIN { exit !(b < 15) }' || fail "writes were not answered within 15 s of the kill (${back}s)"
  out=$(client 2 check-acks "$node_url" "$work/app2" "$work/pg-acks.txt") || fail "after the fail-over: $out"
  echo "case pg-kill: ok ($(grep "^STOP" "$work/pg-acks.txt"); $(grep -c '^ACK ' "$work/pg-acks.txt") acknowledged writes all there; writes answered again ${back}s after the kill)"
}

# Writers for `seconds` from `clients` sequential clients on each of the given hosts;
# prints the acknowledged writes per second.
write_rate() {
  local seconds=$1 clients=$2 h k total=0 pids=()
  shift 2
  for h in "$@"; do
    for k in $(seq "$clients"); do
      ip netns exec "$(ns "$h")" timeout "$seconds" "$CLIENT" writes "$node_url" "$work/app$h" 100000000 \
        >"$work/acks-$h-$k.txt" 2>/dev/null &
      pids+=("$!")
    done
  done
  for k in "${pids[@]}"; do wait "$k" || true; done
  for h in "$@"; do
    for k in $(seq "$clients"); do total=$((total + $(grep -c '^ACK ' "$work/acks-$h-$k.txt" || true))); done
  done
  echo $((total / seconds))
}

case_bench() {
  sign_in_everywhere
  local n=${KHELA_BENCH_CLIENTS:-4} one three
  one=$(write_rate 10 $((3 * n)) 1)
  three=$(write_rate 10 "$n" 1 2 3)
  echo "bench: durable writes per second, $((3 * n)) clients: one node $one, three nodes $three"
  # Node 1's listener, each line stamped as it arrives.
  ip netns exec "$(ns 1)" timeout 120 "$CLIENT" listen "$node_url" "$work/app1" Lag 110 2>/dev/null |
    while IFS= read -r line; do echo "$(date +%s.%N) $line"; done >"$work/lag-heard.txt" &
  e2e_track "$!"
  await_line "$work/lag-heard.txt" 'VALUE' 20 || fail "no first value of Lag on node 1"
  local k
  : >"$work/lag-acked.txt"
  for k in $(seq 20); do
    set_through 2 Lag "$k"
    echo "$(date +%s.%N) $k" >>"$work/lag-acked.txt"
    await_line "$work/lag-heard.txt" " VALUE $k\$" 20 || fail "node 1 did not hear write $k"
  done
  awk 'NR == FNR { acked[$2] = $1; next } $2 == "VALUE" && ($3 in acked) { print ($1 - acked[$3]) * 1000 }' \
    "$work/lag-acked.txt" "$work/lag-heard.txt" | sort -n |
    awk '{ v[NR] = $1 } END { printf "bench: writer on node 2 done to node 1 heard, 20 writes: median %.1f ms, largest %.1f ms\n", v[int((NR + 1) / 2)], v[NR] }'

}

for c in "${cases[@]}"; do
  case $c in
    listener) case_listener ;;
    nats-kill) case_nats_kill ;;
    node-kill) case_node_kill ;;
    pg-kill) case_pg_kill ;;
    bench) case_bench ;;
    *) fail "no case named $c" ;;
  esac
done
echo "cluster: ok"
