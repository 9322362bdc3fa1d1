#!/usr/bin/env bash
# The demo's closing listing (scripts/lib/demo_listing.py) after a run on the
# sample machine: counts first, Windows paths only, the line on what stays on
# Windows, and the whole of it within 30 rows (a 32-row screen, with the
# status line above it) of at most 79 columns.
#   demo_listing_test.sh MARLUN MAKE_SAMPLE_MACHINE
set -euo pipefail
marlun=$1
make_machine=$2
listing=$(cd "$(dirname "$0")/../.." && pwd)/scripts/lib/demo_listing.py
machine=$(mktemp -d "${TMPDIR:-/tmp}/marlun-listing.XXXXXX")
trap 'rm -rf "$machine"' EXIT
install='C:\Program Files\Marlith'
profile='C:\Documents and Settings\demo'
"$make_machine" "$machine/m"
python3 -B "$listing" snapshot "$machine/m" "$install" "$profile" >"$machine/before.json"
printf '\r' | MARLUN_MACHINE="$machine/m" USERPROFILE="$profile" "$marlun" "$install" >/dev/null
python3 -B "$listing" report "$machine/m" "$install" "$profile" "$machine/before.json" >"$machine/listing.txt"
cat "$machine/listing.txt"

# shellcheck source=../lib/checks.sh
source "$(dirname "$0")/../lib/checks.sh"
check_start "demo listing" "$machine"
rows=$(wc -l <"$machine/listing.txt")
widest=$(awk '{ if (length($0) > w) w = length($0) } END { print w + 0 }' "$machine/listing.txt")
check "fits 30 rows ($rows)" test "$rows" -le 30
check "fits 79 columns ($widest)" test "$widest" -le 79
check "the counts come first" grep -qE '^  removed 46 files and folders, and 1 key' <(sed -n 3p "$machine/listing.txt")
check "stayed: 3 and the other program's key" grep -qE '^  stayed  3 files and folders .*, 1 key$' "$machine/listing.txt"
# No host path: no drive folder, no slash but in the name of the docs' file.
# shellcheck disable=SC2317  # called through check
windows_paths_only() { ! grep -v "docs/deploying.md" "$machine/listing.txt" | grep -q 'drive_\|/'; }
check "Windows paths only" windows_paths_only
check "numbered files as runs" grep -qF 'C:\Program Files\Marlith\data\pic01.rgb to pic26.rgb (26 files)' "$machine/listing.txt"
check "the user's file stayed, and why" grep -qxF "      not one of the package's files" \
  <(grep -A1 -xF '  C:\Program Files\Marlith\data\my notes.txt' "$machine/listing.txt")
check "what stays on Windows, and why" grep -qF "a running program's own file can't be deleted" \
  <(tr '\n' ' ' <"$machine/listing.txt")
check_summary
