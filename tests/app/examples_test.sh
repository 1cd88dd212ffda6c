#!/usr/bin/env bash
# The example scripts of scripts/examples (but those for `scripts/run --bot`) run as they stand through scripts/run, twice
# each on one data folder (a second run must not trip over the first one's player),
# and a passing script ends with its one closing line. The wrong password of the
# register example reads, in the log, as the sign-in it was.
#   examples_test.sh SCRIPTS_RUN EXAMPLES_DIR BUILD_DIR
set -uo pipefail
RUN=$1
EXAMPLES=$2
BUILD=$3
source "$(dirname "$0")/../support/e2e_lib.sh"
e2e_init examples
for round in 1 2; do
  for example in "$EXAMPLES"/*.jsonl; do
    name=$(basename "$example" .jsonl)
    # An example written for `scripts/run --bot` plays against the bot, once per player it signs up.
    grep -q 'scripts/run --bot' "$example" && continue
    log="$work/$name-$round.log"
    KHELA_DATA="$work/data" KHELA_LISTEN=127.0.0.1:0 KHELA_BUILD="$BUILD" timeout 120 "$RUN" --script "$example" >"$log" 2>&1 ||
      fail "$name, run $round: exit $?"
    steps=$(grep -c '^{' "$example")
    grep -Eq "^script passed: $steps steps in [0-9]+\.[0-9] s$" "$log" || fail "$name, run $round: no closing line for $steps steps"
  done
done
grep -q "Failed to register task with sign-in refused: wrong password" "$work/register-2.log" ||
  fail "the wrong password is not said as a refused sign-in"
[ "$(ls "$work/data/server/outbox/sms" | wc -l)" -ge 2 ] || fail "the phone example did not read a new code each run"
echo "examples: ok"
