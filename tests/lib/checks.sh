# shellcheck shell=bash
# The shell tests' report: one line per check, "ok   AREA: what" or
# "FAIL AREA: what (the end of what it printed)", and a summary
# "N passed, M failed" that counts those lines, as the Wine harness reports
# and counts its own. Sourced by every shell test (tests/signing/run,
# tests/build/run, tests/windows/lint-workflow, tests/terminal/*.sh,
# tests/layout/*.sh) and by scripts/check-reproducible.

# report_line STATUS AREA WHAT [DETAIL]: the one line, "ok" for STATUS 0 and
# "FAIL" for any other; DETAIL, where given, in parentheses after it.
report_line() {
  local word=FAIL
  [ "$1" -ne 0 ] || word='ok  '
  printf '%s %s: %s%s\n' "$word" "$2" "$3" "${4:+ ($4)}"
}

# check_start AREA FOLDER: the area's name, and the folder for the log of
# what each check printed and for the lines the summary counts.
check_start() {
  CHECK_AREA=$1
  CHECK_LOG=$2/check-log.txt
  CHECK_RESULTS=$2/check-results.txt
  : >"$CHECK_LOG"
  : >"$CHECK_RESULTS"
}

# check WHAT COMMAND...: the command's status decides. It runs in a subshell
# (a check changes nothing of the test's own state) with its output kept for
# the log and, on failure, the line's detail.
check() {
  local what=$1 said status=0
  shift
  said=$("$@" 2>&1) || status=$?
  report_line "$status" "$CHECK_AREA" "$what" \
    "$([ "$status" -eq 0 ] || printf '%s' "$said" | tail -c 300 | tr '\n' ' ')" |
    tee -a "$CHECK_RESULTS"
  printf '%s\n' "== $what" "$said" >>"$CHECK_LOG"
  return 0
}

# Prints the summary; fails when a check failed or none ran.
check_summary() {
  local passed failed
  passed=$(grep -c '^ok ' "$CHECK_RESULTS" || true)
  failed=$(grep -c '^FAIL ' "$CHECK_RESULTS" || true)
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
}
