#!/usr/bin/env bash
# Runs shellcheck on the shell scripts of the tree, each followed into what it
# sources (.shellcheckrc: sourced files are named from the sourcing script):
# scripts/ and its libraries, the tests' *.sh, and every other file of the
# tests, the benches, the CI and the build whose first line starts a shell.
#
#   tests/layout/shellcheck_test.sh SOURCE_DIR
set -euo pipefail
cd "$1"
shopt -s globstar nullglob
scripts=()
for file in scripts/* scripts/lib/*.sh tests/**/*.sh; do
  [ -f "$file" ] && scripts+=("$file")
done
for file in tests/** bench/** .ci/* cmake/*; do
  if [ ! -f "$file" ] || [ "${file%.sh}" != "$file" ]; then continue; fi
  first=
  IFS= read -r first <"$file" || true
  if [[ $first =~ ^#!.*[/[:space:]](ba)?sh$ ]]; then scripts+=("$file"); fi
done
# shellcheck source=../lib/checks.sh
source tests/lib/checks.sh
shellcheck -x "${scripts[@]}"
report_line 0 shellcheck "${#scripts[@]} scripts, no finding"
