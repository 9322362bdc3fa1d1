#!/usr/bin/env bash
# Runs shellcheck on the shell scripts of the tree, each followed into what it
# sources (.shellcheckrc: sourced files are named from the sourcing script):
# scripts/ and its libraries, and the tests' *.sh.
#
#   tests/layout/shellcheck_test.sh SOURCE_DIR
set -euo pipefail
cd "$1"
shopt -s globstar nullglob
scripts=()
for file in scripts/* scripts/lib/*.sh tests/**/*.sh; do
  [ -f "$file" ] && scripts+=("$file")
done
# shellcheck source=../lib/checks.sh
source tests/lib/checks.sh
shellcheck -x "${scripts[@]}"
report_line 0 shellcheck "${#scripts[@]} scripts, no finding"
