# shellcheck shell=bash
# One line per check, "ok   AREA: what" or "FAIL AREA: what (the end of what
# it printed)", and a summary "N passed, M failed". Sourced by the shell test
# runners (tests/signing/run, tests/build/run).

# check_start AREA FOLDER: the area's name, and the folder for the log.
check_start() {
  CHECK_AREA=$1
  CHECK_LOG=$2/check-log.txt
  CHECK_RESULTS=$2/check-results.txt
  : >"$CHECK_LOG"
  : >"$CHECK_RESULTS"
}

# check WHAT COMMAND...: the command's status decides.
check() {
  local what=$1 said
  shift
  if said=$("$@" 2>&1); then
    echo "ok   $CHECK_AREA: $what" | tee -a "$CHECK_RESULTS"
  else
    echo "FAIL $CHECK_AREA: $what ($(printf '%s' "$said" | tail -c 300 | tr '\n' ' '))" | tee -a "$CHECK_RESULTS"
  fi
  printf '%s\n' "== $what" "$said" >>"$CHECK_LOG"
}

# Prints the summary; fails when a check failed or none ran.
check_summary() {
  local passed failed
  passed=$(grep -c '^ok ' "$CHECK_RESULTS" || true)
  failed=$(grep -c '^FAIL ' "$CHECK_RESULTS" || true)
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
}
