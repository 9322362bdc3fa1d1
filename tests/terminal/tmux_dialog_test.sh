#!/usr/bin/env bash
# The hosted marlun in a terminal, under tmux at 80 x 24: the dialog is drawn
# with its caption, text, full bar and focused OK; Escape, Ctrl+C and Alt+F4
# change nothing; Enter ends it with status 0 and the terminal as it was.
# A second run is ended by SIGTERM and must give the terminal back too; so
# must runs waiting for a registry lock that another tool holds, ended by
# SIGTERM, SIGHUP and SIGINT, and runs ended by SIGQUIT, SIGUSR1, SIGUSR2,
# SIGALRM and SIGABRT. With TERM unknown or unset one line says the terminal
# can't be drawn on (its name escaped), and Enter still ends the run.
#   tmux_dialog_test.sh MARLUN MAKE_SAMPLE_MACHINE
set -uo pipefail
marlun=$1
make_machine=$2
work=$(mktemp -d /tmp/marlun-tmux-XXXXXX)
socket="marlun-test-$$"
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
# shellcheck source=../lib/checks.sh
source "$(dirname "$0")/../lib/checks.sh"
check_start "terminal dialog" "$work"

session=
screen() { tmux_ capture-pane -p -t "$session"; }
has() { screen | grep -qF -- "$1"; }

# wait_for CONDITION...: up to 10 s.
wait_for() {
  for _ in $(seq 1000); do
    "$@" && return 0
    sleep 0.01
  done
  return 1
}

marlun_pid() {
  local shell_pid
  shell_pid=$(tmux_ display -p -t "$session" '#{pane_pid}')
  ps -o pid= --ppid "$shell_pid" | head -n 1 | tr -d ' '
}

# Where marlun waits, seen in /proc (input_wait.py), in place of a pause.
stage() { python3 -S "$(dirname "$0")/input_wait.py" "$@"; }
bytes_read() { sed -n 's/^rchar: //p' "/proc/$(marlun_pid)/io" 2>/dev/null || echo 0; }
titled() { [ "$(tmux_ display -p -t "$session" '#{pane_title}')" = "$1" ]; }

# settled BYTES: marlun has read more than BYTES bytes in all, acted on them
# and waits for the next key (the screen's wait looks at signals every
# 100 ms); a title, new each time, set through its terminal behind all it
# drew has reached the pane, so the pane shows what it drew.
settled() {
  local pid mark
  pid=$(marlun_pid)
  mark="marlun-test-$(date +%s%N)"
  [ -n "$pid" ] && stage key-wait "$pid" "$1" 100 "$mark" && wait_for titled "$mark"
}

# gone: after marlun's end, all it wrote is on the pane (a title written to
# the pane's terminal behind it has come through), and no dialog is there.
gone() {
  local mark
  mark="marlun-test-$(date +%s%N)"
  printf '\033]2;%s\a' "$mark" >"$(tmux_ display -p -t "$session" '#{pane_tty}')" &&
    wait_for titled "$mark" && ! has 'Uninstall MARLITH'
}

lock_holder=
trap 'tmux_ kill-server 2>/dev/null; [ -z "$lock_holder" ] || kill "$lock_holder" 2>/dev/null; rm -rf "$work"' EXIT

# start NAME [TERMINAL]: runs marlun in a fresh 80 x 24 session; the shell
# around it notes the terminal settings before and after, and marlun's
# status. TERMINAL sets TERM (default: TERM=screen; "env -u TERM" unsets it).
# With HOLD_LOCK=1 another tool holds registry.reg.lock all the while.
start() {
  local machine="$work/$1"
  local terminal=${2:-TERM=screen}
  "$make_machine" "$machine"
  if [ "${HOLD_LOCK:-0}" = 1 ]; then
    # --no-fork: the holder is the sleep itself, and killing it frees the lock.
    flock --no-fork "$machine/registry.reg.lock" sleep 60 >/dev/null 2>&1 &
    lock_holder=$!
  fi
  cat > "$work/$1.sh" <<SCRIPT
stty -g > '$work/$1.stty-before'
MARLUN_MACHINE='$machine' USERPROFILE='C:\\Documents and Settings\\demo' '$marlun' 'C:\\Program Files\\Marlith'
echo \$? > '$work/$1.status.tmp'
stty -g > '$work/$1.stty-after'
mv '$work/$1.status.tmp' '$work/$1.status'
sleep 60
SCRIPT
  # The new session comes first: killing the server's last session would end
  # the server while the next one is being made.
  tmux_ new-session -d -s "$1" -x 80 -y 24 "$terminal bash '$work/$1.sh'"
  [ -n "$session" ] && tmux_ kill-session -t "$session" 2>/dev/null
  session=$1
}

status_of() { cat "$work/$1.status" 2>/dev/null; }
finished() { [ -e "$work/$1.status" ]; }
same_terminal() { cmp -s "$work/$1.stty-before" "$work/$1.stty-after"; }

start enter
check "the dialog is drawn with OK usable" wait_for has '[>   OK   <]'
check "marlun waits for a key" settled -1
screen > "$work/done.txt"
echo "--- the terminal once the run is over ---"
cat "$work/done.txt"
echo "---"
check "caption" has 'Uninstall MARLITH'
check "text" has 'Uninstalling MARLITH...'
check "full bar" has '[######################]'
check "close box" has '[x]'

for key in Escape C-c M-F4; do
  before=$(bytes_read)
  tmux_ send-keys -t "$session" "$key"
  check "$key is read and marlun waits for the next key" settled "$before"
  check "$key changes nothing" test "$(screen)" = "$(cat "$work/done.txt")"
  check "$key does not end marlun" test ! -e "$work/enter.status"
done

tmux_ send-keys -t "$session" Enter
check "Enter ends marlun" wait_for finished enter
check "Enter: status 0" test "$(status_of enter)" = 0
check "Enter: terminal settings restored" same_terminal enter
check "Enter: the dialog is gone from the screen" gone

# signal_ends NAME SIGNAL STATUS: the signal ends the run of NAME with the
# status and the terminal given back.
signal_ends() {
  local pid
  pid=$(marlun_pid)
  check "$1: marlun's process found" test -n "$pid"
  [ -n "$pid" ] && kill "-$2" "$pid"
  check "$1: SIG$2 ends marlun" wait_for finished "$1"
  check "$1: SIG$2 gives status $3" test "$(status_of "$1")" = "$3"
  check "$1: terminal settings restored" same_terminal "$1"
  check "$1: the dialog is gone from the screen" gone
}

start term
check "second run: dialog drawn" wait_for has '[>   OK   <]'
signal_ends term TERM 143

# The other signals that end a program, and the abort path, give the
# terminal back too, each with its conventional status.
for row in "QUIT 131" "USR1 138" "USR2 140" "ALRM 142" "ABRT 134"; do
  read -r signal code <<<"$row"
  start "final-$signal"
  check "final-$signal: dialog drawn" wait_for has '[>   OK   <]'
  signal_ends "final-$signal" "$signal" "$code"
done

# While another tool holds the registry lock the run waits at its first
# registry row; each termination signal still ends it at once.
for row in "TERM 143" "HUP 129" "INT 130"; do
  read -r signal code <<<"$row"
  HOLD_LOCK=1 start "locked-$signal"
  check "locked-$signal: dialog drawn while waiting" wait_for has 'Uninstall MARLITH'
  check "locked-$signal: pausing for the lock" stage lock-wait "$(marlun_pid)" /registry.reg.lock
  check "locked-$signal: still waiting for the lock" test ! -e "$work/locked-$signal.status"
  signal_ends "locked-$signal" "$signal" "$code"
  kill "$lock_holder" 2>/dev/null
  lock_holder=
done

# A terminal the program can't draw on: one line says so, and Enter on
# standard input still presses OK.
# The last row's setting is expanded where the program starts, not here.
# shellcheck disable=SC2016
for row in "unknown|TERM=marlun-no-such-terminal|(TERM=marlun-no-such-terminal)" \
  "unset|env -u TERM|(TERM is unset)" "dumb|TERM=dumb|(TERM=dumb)" \
  'escape bytes|TERM=bad$(printf "\033")[2Jterm|(TERM=bad\x1b[2Jterm)'; do
  IFS='|' read -r name setting reason <<<"$row"
  start "$name" "$setting"
  check "$name TERM: the line says why" wait_for has "marlun: can't draw on this terminal"
  check "$name TERM: the line names the terminal" has "$reason"
  check "$name TERM: marlun waits for a key" stage stdin-wait "$(marlun_pid)"
  tmux_ send-keys -t "$session" Enter
  check "$name TERM: Enter ends marlun" wait_for finished "$name"
  check "$name TERM: status 0" test "$(status_of "$name")" = 0
done

check_summary
