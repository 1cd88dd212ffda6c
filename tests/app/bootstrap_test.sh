#!/usr/bin/env bash
# scripts/bootstrap for a user who is not root and has no sudo: it names the missing
# packages and the command that installs them, and installs nothing. The system's
# tools are replaced by stand-ins on a PATH without sudo: `id` says a user, dpkg-query
# says every package is missing, apt-get records that it was called.
set -uo pipefail
BOOTSTRAP=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/khela-bootstrap-test-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; cat "$work/out" >&2; exit 1; }
bin="$work/bin"
mkdir -p "$bin"
ln -s "$(command -v grep)" "$bin/grep"
printf '#!/bin/bash\n[ "$1" = -u ] && echo 1000 || echo user\n' >"$bin/id"
printf '#!/bin/bash\necho -n "unknown ok not-installed"\n' >"$bin/dpkg-query"
printf '#!/bin/bash\ntouch %q/apt-called\n' "$work" >"$bin/apt-get"
chmod +x "$bin"/id "$bin"/dpkg-query "$bin"/apt-get

PATH="$bin" "$(command -v bash)" "$BOOTSTRAP" >"$work/out" 2>&1
[ $? -eq 1 ] || fail "expected exit 1"
grep -q "missing: .*libsdl2-dev" "$work/out" || fail "the missing packages are not listed"
grep -q "apt-get install -y --no-install-recommends .*libcli11-dev" "$work/out" || fail "no install command"
grep -q "sudo: command not found" "$work/out" && fail "it tried sudo"
[ ! -e "$work/apt-called" ] || fail "it ran apt-get"
echo "bootstrap without sudo: ok"
