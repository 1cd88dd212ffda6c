#!/usr/bin/env bash
# End to end over TLS: a certificate made now with the openssl tool, a real
# khela-server serving HTTPS and WSS with it on a free loopback port; the game's client
# code registers and signs in over wss://, curl reads the player's node over https://;
# a client without the certificate in its trust, and a plain link to another machine,
# are refused. Every wait is bounded; every process started here is stopped on exit.
set -euo pipefail
SERVER=$1
CLIENT=$2

source "$(dirname "$0")/../support/e2e_lib.sh"
e2e_init tls

# A self-signed certificate for this machine's names, valid for a day.
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 \
  -subj "/CN=khela test server" -addext "subjectAltName=IP:127.0.0.1,DNS:localhost" \
  -keyout "$work/key.pem" -out "$work/cert.pem" 2>"$work/openssl.log" || fail "openssl: $(cat "$work/openssl.log")"
chmod 600 "$work/key.pem"

port=$("$CLIENT" free-port)
e2e_start_server "$SERVER" "$work/server.log" --data-dir "$work/data" --tls-cert "$work/cert.pem" --tls-key "$work/key.pem"
grep -q "ready on 127.0.0.1:$port (HTTPS and WSS)" "$work/server.log" || fail "server not ready over TLS"
base="https://127.0.0.1:$port"
url="wss://127.0.0.1:$port"

# 1. Register, then sign in again on a fresh link, over wss:// with the test certificate trusted.
export KHELA_E2E_CA="$work/cert.pem"
out=$(timeout 30 "$CLIENT" signup "$url" "$work/app" tls@example.com secret123 "TLS Player") || fail "signup: $out"
player=$(sed -n 's/^PLAYER //p' <<<"$out")
[ -n "$player" ] || fail "no player id in: $out"
out=$(timeout 30 "$CLIENT" signin "$url" "$work/app2" tls@example.com secret123) || fail "signin: $out"
[ "$(sed -n 's/^PLAYER //p' <<<"$out")" = "$player" ] || fail "signed in as another player: $out"

# 2. curl reads the node over https://, verifying the same certificate.
umask 077
printf 'Authorization: Bearer %s\n' "$(cat "$work/app/credentials")" >"$work/auth.hdr"
node=$(curl -sS -f --max-time 10 --cacert "$work/cert.pem" -H @"$work/auth.hdr" "$base/db/users/$player") ||
  fail "GET node over https"
grep -q '"Name":"TLS Player"' <<<"$node" || fail "node lacks the name: $node"
# The port speaks nothing but TLS.
code=$(curl -s -o /dev/null -w '%{http_code}' --max-time 10 "http://127.0.0.1:$port/health" || true)
[ "$code" = 000 ] || fail "plain HTTP on the TLS port answered $code"

# 3. Without the certificate in its trust the client refuses the server.
out=$(KHELA_E2E_CA= timeout 30 "$CLIENT" link "$url" || true)
case "$out" in "CLOSED TLS with 127.0.0.1:"*) ;; *) fail "an untrusted server was accepted: $out" ;; esac
out=$(timeout 30 "$CLIENT" link "$url" || true)
[ "$out" = OPEN ] || fail "the trusted link did not open: $out"

# 4. A plain link to another machine is refused before anything is sent.
out=$(timeout 30 "$CLIENT" link "ws://game.example:$port" || true)
case "$out" in "CLOSED refusing a plain link to game.example"*) ;; *) fail "a plain remote link was not refused: $out" ;; esac
out=$(timeout 30 "$CLIENT" signup "ws://game.example:$port" "$work/app3" x@example.com secret123 X 2>&1 || true)
grep -q "PLAYER" <<<"$out" && fail "signed up over a plain remote link: $out"
echo "tls e2e ok: player $player over wss://, node read over https://"
