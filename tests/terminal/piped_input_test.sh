#!/usr/bin/env bash
# The hosted marlun without a terminal: no machine folder (status 2, nothing
# touched), keys piped in (Enter ends with 0; Escape and Ctrl+C don't), and
# input that ends before OK is pressed (status 3, one line on stderr), and a
# non-blocking input that has no key yet (waited for).
#   piped_input_test.sh MARLUN MAKE_SAMPLE_MACHINE
set -uo pipefail
marlun=$(realpath "$1")  # the first check runs it from another folder
make_machine=$(realpath "$2")
work=$(mktemp -d /tmp/marlun-piped-XXXXXX)
trap 'rm -rf "$work"' EXIT
# shellcheck source=../lib/checks.sh
source "$(dirname "$0")/../lib/checks.sh"
check_start "piped input" "$work"

# run NAME INPUT: runs marlun on a fresh sample machine with INPUT on stdin.
run() {
  machine="$work/$1"
  "$make_machine" "$machine"
  printf '%b' "$2" | MARLUN_MACHINE="$machine" USERPROFILE='C:\Documents and Settings\demo' \
    timeout 20 "$marlun" 'C:\Program' 'Files\Marlith' >"$work/$1.out" 2>"$work/$1.err"
  status=$?
}

installed() { [ -e "$machine/drive_c/Program Files/Marlith/marlith.exe" ]; }
one_line() { [ "$(wc -l < "$1")" -eq 1 ]; }

# Without MARLUN_MACHINE: status 2, one line, and nothing made in the working directory.
mkdir "$work/empty"
(cd "$work/empty" && env -u MARLUN_MACHINE timeout 20 "$marlun" 'C:\Apps' </dev/null \
  >"$work/none.out" 2>"$work/none.err")
status=$?
check "no machine: status 2" [ "$status" -eq 2 ]
check "no machine: one line on stderr" one_line "$work/none.err"
check "no machine: nothing made" [ -z "$(ls -A "$work/empty")" ]

run enter '\r'
check "Enter: status 0" [ "$status" -eq 0 ]
check "Enter: the package is gone" test ! -e "$machine/drive_c/Program Files/Marlith/marlith.exe"
check "Enter: the shortcut is gone" \
  test ! -e "$machine/drive_c/Documents and Settings/demo/Desktop/marlith.lnk"
check "Enter: the user's file stays" test -e "$machine/drive_c/Program Files/Marlith/data/my notes.txt"
check "Enter: nothing on stderr" test ! -s "$work/enter.err"

run ignored '\033\003\033'
check "Escape and Ctrl+C then end of input: status 3" [ "$status" -eq 3 ]
check "end of input: one line on stderr" one_line "$work/ignored.err"
check "end of input: the run still happened" test ! -e "$machine/drive_c/Program Files/Marlith/marlith.exe"

run nothing ''
check "no input at all: status 3" [ "$status" -eq 3 ]

run tab_then_space '\t\033[Z '
check "Tab, Shift+Tab, Space: status 0" [ "$status" -eq 0 ]

# A non-blocking standard input with no key yet is waited for, not taken as
# its end: Enter sent once marlun waits for it still presses OK. The keys
# come through a FIFO that this shell holds open, written only then.
machine="$work/nonblocking"
"$make_machine" "$machine"
mkfifo "$work/keys"
exec {keys}<>"$work/keys"
MARLUN_MACHINE="$machine" USERPROFILE='C:\Documents and Settings\demo' \
  timeout 20 python3 -c 'import fcntl, os, sys
fcntl.fcntl(0, fcntl.F_SETFL, fcntl.fcntl(0, fcntl.F_GETFL) | os.O_NONBLOCK)
os.execv(sys.argv[1], sys.argv[1:])' "$marlun" 'C:\Program Files\Marlith' \
  <"$work/keys" >/dev/null 2>"$work/nonblocking.err" &
runner=$!
for _ in $(seq 1000); do
  pid=$(ps -o pid= --ppid "$runner" | tr -d ' ')
  [ -z "$pid" ] || break
  sleep 0.01
done
check "non-blocking input: marlun waits for a key" \
  python3 -S "$(dirname "$0")/input_wait.py" stdin-wait "${pid:-0}"
printf '\r' >&"$keys"
exec {keys}>&-
wait "$runner"
status=$?
check "non-blocking input: Enter sent while waiting gives status 0" [ "$status" -eq 0 ]
check "non-blocking input: nothing on stderr" test ! -s "$work/nonblocking.err"

check_summary
