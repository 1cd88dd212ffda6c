#!/usr/bin/env bash
# scripts/screens in a scratch copy of the checkout, on a build folder of stand-ins
# (KHELA_BUILD): a server that prints its ready line, and a game that writes a file at
# every screenshot path it is given and, in the run the case names, leaves a process
# behind (as a killed xvfb-run leaves its display) and fails. A failed run stops what
# it started and leaves docs/screens as it was; a passing one says each stage and
# copies every picture in.
set -uo pipefail
SCREENS=$1
ONLINE=$2
source "$(dirname "$0")/../support/e2e_lib.sh"
e2e_init screens-script
command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run is missing: skipped"; exit 77; }
out="$work/out.log"

checkout="$work/checkout"
mkdir -p "$checkout/scripts" "$checkout/docs/screens" "$checkout/tests/online/e2e"
cp "$SCREENS" "$(dirname "$SCREENS")"/screens*.jsonl "$checkout/scripts/"
cp "$ONLINE" "$checkout/tests/online/e2e/"
echo "the picture as it was" >"$checkout/docs/screens/menu.png"

bin="$work/build"
mkdir -p "$bin/server" "$bin/src/app"
cat >"$bin/server/khela-server" <<'STANDIN'
#!/usr/bin/env bash
[ "$1" = admin ] && exit 0
trap 'kill $idle; exit 0' TERM
echo "ready on 127.0.0.1:4567" >&2
sleep 600 & idle=$!
wait $idle
STANDIN
cat >"$bin/src/app/khela" <<STANDIN
#!/usr/bin/env bash
script="" shot=""
while [ \$# -gt 0 ]; do
  case \$1 in --script) script=\$2; shift ;; --screenshot) shot=\$2; shift ;; esac
  shift
done
[ -n "\$script" ] && sed -n 's/.*"screenshot": *"\([^"]*\)".*/\1/p' "\$script" | while read -r f; do echo new >"\$f"; done
[ -n "\$shot" ] && echo new >"\$shot"
if [ -n "\${FAIL_AT:-}" ] && [[ \$script == *"\$FAIL_AT"* ]]; then
  sleep 600 &
  echo \$! >"$work/left.pid"
  exit 1
fi
exit 0
STANDIN
# The online stage's own script needs a real server; its stand-in writes its pictures.
cat >"$checkout/tests/online/e2e/screens_online.sh" <<'STANDIN'
#!/usr/bin/env bash
echo new >"$3/duel-result.png"
STANDIN
cat >"$checkout/tests/online/e2e/screens_reconnect.sh" <<'STANDIN'
#!/usr/bin/env bash
echo new >"$3/duel-reconnecting.png"
STANDIN
chmod +x "$bin/server/khela-server" "$bin/src/app/khela"
before=$(cd "$checkout/docs/screens" && find . -type f -exec md5sum {} + | sort)

# 1. A run fails after pictures were made.
FAIL_AT=wallet_deposit KHELA_BUILD="$bin" bash "$checkout/scripts/screens" >"$out" 2>&1
rc=$?
[ $rc -eq 1 ] || fail "failed run: exit $rc, expected 1"
grep -q "screens: the wallet runs failed; docs/screens is left as it was" "$out" || fail "failed run: not said"
[ -s "$work/left.pid" ] || fail "failed run: the stand-in left nothing behind"
# (A stopped orphan is reaped by init a moment later: the wait is bounded.)
left=$(cat "$work/left.pid")
for _ in $(seq 1 50); do kill -0 "$left" 2>/dev/null || break; sleep 0.1; done
! kill -0 "$left" 2>/dev/null || { kill "$left"; fail "failed run: a process it started outlived it"; }
[ "$(cd "$checkout/docs/screens" && find . -type f -exec md5sum {} + | sort)" = "$before" ] ||
  fail "failed run: docs/screens was changed"

# 2. Every run passes.
KHELA_BUILD="$bin" bash "$checkout/scripts/screens" >"$out" 2>&1 || fail "passing run: exit $?"
grep -q "^screens: 2/9 the account screens$" "$out" || fail "passing run: no stage lines"
grep -q "^screens: 9/9 every run passed" "$out" || fail "passing run: no closing stage"
for f in menu sign-in board menu-landscape duel-result duel-reconnecting; do
  [ "$(cat "$checkout/docs/screens/$f.png")" = new ] || fail "passing run: $f.png not copied in"
done
echo "scripts/screens: ok"
