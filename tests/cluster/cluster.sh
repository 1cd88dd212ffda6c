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
[ ${#cases[@]} -gt 0 ] || cases=(listener nats-kill)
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

# Names of this run's own: several runs may share the machine.
tag=$(printf '%04x' $((RANDOM % 65536)))
hub="kchub$tag"
hosts=(1 2 3 4)
ns() { echo "kc$tag-$1"; }
on() { local h=$1; shift; ip netns exec "$(ns "$h")" "$@"; }
made_ns=()

cleanup_cluster() {
  local h
  for h in 1 2; do
    if [ -f "$work/pg$h/postmaster.pid" ]; then
      on "$h" runuser -u postgres -- "$pg_bin/pg_ctl" -D "$work/pg$h" -m immediate -w stop >/dev/null 2>&1 || true
    fi
  done
  e2e_cleanup_keep_work=1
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
ip netns add "$hub"; made_ns+=("$hub")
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
unix_socket_directories = '$1'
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
on 1 runuser -u postgres -- "$pg_bin/pg_ctl" -D "$work/pg1" -l "$work/pg1/server.log" -w start >/dev/null
rmdir "$work/pg2"
on 2 runuser -u postgres -- "$pg_bin/pg_basebackup" -h "$(addr 1)" -U postgres -D "$work/pg2" -R -X stream -c fast
sed -i "/^listen_addresses = /d; /^unix_socket_directories = /d" "$work/pg2/postgresql.conf"
cat >>"$work/pg2/postgresql.conf" <<CONF
listen_addresses = '$(addr 2)'
unix_socket_directories = '$work/pg2'
primary_conninfo = 'host=$(addr 1) user=postgres application_name=standby2'
CONF
on 2 runuser -u postgres -- "$pg_bin/pg_ctl" -D "$work/pg2" -l "$work/pg2/server.log" -w start >/dev/null
# A commit is answered once the standby has it too.
on 1 runuser -u postgres -- psql -qAt -h "$work/pg1" -U postgres -c "ALTER SYSTEM SET synchronous_standby_names = 'standby2'" >/dev/null
on 1 runuser -u postgres -- psql -qAt -h "$work/pg1" -U postgres -c "SELECT pg_reload_conf()" >/dev/null
for _ in $(seq 100); do
  state=$(on 1 runuser -u postgres -- psql -qAt -h "$work/pg1" -U postgres \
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
  on "$h" nats-server -n "n$h" -a "$(addr "$h")" -p 4222 --cluster_name khela --cluster "nats://$(addr "$h"):6222" \
    --routes "$routes" >>"$work/nats$h.log" 2>&1 &
  eval "nats_pid_$h=$!"
  e2e_track "$!"
}
for h in 1 2 3; do start_nats "$h"; done
for h in 1 2 3; do await_line "$work/nats$h.log" "Server is ready" 10 || fail "NATS n$h did not get ready"; done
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
  on "$h" "$SERVER" --listen "$(addr "$h"):7350" --data-dir "$work/node$h" --db "$db" --nats "$bus" \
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
  default_backend nodes
backend nodes
  balance roundrobin
  server node1 $(addr 1):7350 check inter 500 fall 2
  server node2 $(addr 2):7350 check inter 500 fall 2
  server node3 $(addr 3):7350 check inter 500 fall 2
CONF
on 4 haproxy -W -db -f "$work/haproxy.cfg" >>"$work/haproxy.log" 2>&1 &
e2e_track "$!"
for _ in $(seq 100); do
  on 4 curl -s -o /dev/null --max-time 1 "http://$(addr 4):8080/" && break
  sleep 0.1
done
up=$(echo "$(date +%s.%N) - $started" | bc)
echo "cluster up in ${up}s"

# --- the cases --------------------------------------------------------------------
node_url() { echo "ws://$(addr "$1"):7350"; }
front="ws://$(addr 4):8080"
client() { on 4 timeout 30 "$CLIENT" "$@"; }
set_through() {  # host, relative path, JSON
  client set "$(node_url "$1")" "$work/app$1" "$2" "$3" >/dev/null || fail "set $2 through node $1"
}
signed_in=""
sign_in_everywhere() {
  [ -z "$signed_in" ] || return 0
  local out h
  out=$(client signup "$front" "$work/app4" cluster@example.com secret123 "Cluster") || fail "signup through haproxy: $out"
  for h in 1 2 3; do
    out=$(client signin "$(node_url "$h")" "$work/app$h" cluster@example.com secret123) || fail "signin on node $h: $out"
  done
  signed_in=1
}
listen_on() {  # host, kind (listen|children), relative path, output file
  on "$1" timeout 120 "$CLIENT" "$2" "$(node_url "$1")" "$work/app$1" "$3" 110 >"$4" 2>/dev/null &
  e2e_track "$!"
}

case_listener() {
  sign_in_everywhere
  set_through 2 Status '"first"'
  set_through 2 Items/a 1
  listen_on 1 listen Status "$work/values1.txt"
  listen_on 1 children Items "$work/children1.txt"
  await_line "$work/values1.txt" '^VALUE "first"$' 10 || fail "no first value on node 1"
  await_line "$work/children1.txt" '^ADDED a 1$' 10 || fail "no first child on node 1"
  set_through 2 Status '"from node 2"'
  await_line "$work/values1.txt" '^VALUE "from node 2"$' 10 || fail "node 1 did not hear node 2's write"
  set_through 3 Items/b 2
  await_line "$work/children1.txt" '^ADDED b 2$' 10 || fail "node 1's child listener did not hear node 3's write"
  echo "case listener: ok"
}

case_nats_kill() {
  sign_in_everywhere
  set_through 2 Status '"before the kill"'
  listen_on 1 listen Status "$work/values2.txt"
  await_line "$work/values2.txt" '^VALUE "before the kill"$' 10 || fail "no first value on node 1"
  kill -9 "$nats_pid_1"
  local k
  for k in $(seq 20); do set_through 2 Status "\"after the kill $k\""; done
  await_line "$work/values2.txt" '^VALUE "after the kill 20"$' 20 ||
    fail "node 1's listener did not end at the latest value: $(tail -3 "$work/values2.txt")"
  grep -q "the NATS link is back" "$work/node1.log" || fail "node 1 did not move to another NATS node"
  start_nats 1
  echo "case nats-kill: ok"
}

for c in "${cases[@]}"; do
  case $c in
    listener) case_listener ;;
    nats-kill) case_nats_kill ;;
    *) fail "no case named $c" ;;
  esac
done
echo "cluster: ok"
