#!/usr/bin/env bash
# scripts/bootstrap for a user who is not root: without sudo, or with a sudo that will
# not run without a password (the user is not a sudoer, or no terminal to ask on), it
# names the missing packages and the command for root and installs nothing; with a sudo
# that lets it, it installs them through sudo, one progress line per package set up.
# The system's tools are stand-ins on a PATH of their own: `id` says a user, dpkg-query
# says every package is missing, apt-get records its call and sets up what it was given,
# sudo (where there is one) answers `-n true` as the case says and runs anything else.
set -uo pipefail
BOOTSTRAP=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/khela-bootstrap-test-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL ($case): $*" >&2; cat "$work/out" >&2; exit 1; }
bash_bin=$(command -v bash)

# case name | sudo stand-in | expected exit | apt-get run?
cases=(
  "no sudo|none|1|no"
  "sudo refuses without a password|refuses|1|no"
  "sudo lets it|allows|0|yes"
)
for row in "${cases[@]}"; do
  IFS='|' read -r case sudo want_rc want_apt <<<"$row"
  bin="$work/bin"
  rm -rf "$bin" "$work/apt-called"
  mkdir -p "$bin"
  for tool in grep sed cat true; do ln -s "$(type -P $tool)" "$bin/$tool"; done
  printf '#!%s\n[ "$1" = -u ] && echo 1000 || echo rana\n' "$bash_bin" >"$bin/id"
  printf '#!%s\necho -n "unknown ok not-installed"\n' "$bash_bin" >"$bin/dpkg-query"
  printf '#!%s\necho "$*" >>%q/apt-called\n[ "$1" = install ] || exit 0\nfor p in "$@"; do echo "Setting up $p (1.0) ..."; done\n' \
    "$bash_bin" "$work" >"$bin/apt-get"
  case $sudo in
    refuses) printf '#!%s\necho "sudo: a password is required" >&2\nexit 1\n' "$bash_bin" >"$bin/sudo" ;;
    allows) printf '#!%s\n[ "$1" = -n ] && shift\nexec "$@"\n' "$bash_bin" >"$bin/sudo" ;;
  esac
  chmod +x "$bin"/*

  PATH="$bin" "$bash_bin" "$BOOTSTRAP" </dev/null >"$work/out" 2>&1
  rc=$?
  [ "$rc" -eq "$want_rc" ] || fail "exit $rc, expected $want_rc"
  if [ "$want_apt" = no ]; then
    grep -q "missing: .*libsdl2-dev" "$work/out" || fail "the missing packages are not listed"
    grep -q "as root, run:" "$work/out" || fail "does not say who runs it"
    grep -q "apt-get install -y --no-install-recommends .*libcli11-dev" "$work/out" || fail "no install command"
    grep -qi "password:" "$work/out" && fail "it asked for a password"
    [ ! -e "$work/apt-called" ] || fail "it ran apt-get"
  else
    grep -q "^install .*libsdl2-dev" "$work/apt-called" || fail "apt-get did not install the packages"
    grep -q "^bootstrap: set up libcli11-dev$" "$work/out" || fail "no progress line per package"
    grep -q "^bootstrap: done$" "$work/out" || fail "no closing line"
  fi
done
echo "bootstrap: ok"
