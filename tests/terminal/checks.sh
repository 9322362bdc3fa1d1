# shellcheck shell=bash
# Sourced by the terminal tests: counts checks and prints the closing line.
failures=0
passes=0

check() {  # check NAME CONDITION...
  local name=$1
  shift
  if "$@"; then
    passes=$((passes + 1))
  else
    echo "FAILED: $name" >&2
    failures=$((failures + 1))
  fi
}

# Prints "N passed, M failed"; the status is non-zero on any failure.
finish_checks() {
  echo "$passes passed, $failures failed"
  [ "$failures" -eq 0 ]
}
