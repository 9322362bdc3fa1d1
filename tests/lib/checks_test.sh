#!/usr/bin/env bash
# The shell tests' report (checks.sh) held to its form: a check that passes
# gives "ok   AREA: what", one that fails "FAIL AREA: what (the end of what it
# printed)" and changes nothing of the test's own state; the summary counts
# the lines and fails on a failed check or on none at all.
#   tests/lib/checks_test.sh
set -euo pipefail
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/marlun-checks.XXXXXX")
trap 'rm -rf "$work"' EXIT

status=0
expect() {  # expect WHAT ACTUAL EXPECTED
  if [ "$2" = "$3" ]; then return; fi
  report_line 1 checks.sh "$1" "got '$2', expected '$3'"
  status=1
}

# shellcheck disable=SC2317  # called through check
loud_failure() { echo "first"; echo "the cause" >&2; return 3; }
# shellcheck disable=SC2317  # called through check
leaves() { touched=yes; exit 1; }

mkdir "$work/mixed" "$work/passing" "$work/none"
check_start area "$work/mixed"
expect "a passing check" "$(check "it holds" true)" "ok   area: it holds"
expect "a failing check" "$(check "it fails" loud_failure)" "FAIL area: it fails (first the cause)"
touched=no
check "it exits" leaves >/dev/null
expect "a check's exit ends only the check" "$touched" no
expect "the summary counts each line" "$(check_summary)" "1 passed, 2 failed"
if check_summary >/dev/null; then expect "a failed check fails the summary" passed failed; fi
expect "the log holds what each printed" "$(grep -c '^== ' "$work/mixed/check-log.txt")" 3

check_start area "$work/passing"
check "it holds" true >/dev/null
check_summary >/dev/null || expect "checks that all pass pass the summary" failed passed
check_start area "$work/none"
if check_summary >/dev/null; then expect "no check at all fails the summary" passed failed; fi

expect "report_line with a detail" "$(report_line 0 exe "it fits" "10240 bytes")" "ok   exe: it fits (10240 bytes)"
expect "report_line of a failure" "$(report_line 2 exe "it fits")" "FAIL exe: it fits"
[ "$status" -ne 0 ] || report_line 0 checks.sh "report lines and summaries as the harness counts them"
exit "$status"
