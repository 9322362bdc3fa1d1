#!/usr/bin/env bash
# The hosted marlun in a terminal, under tmux at 80 x 24: the dialog is drawn
# with its caption, text, full bar and focused OK; Escape, Ctrl+C and Alt+F4
# change nothing; Enter ends it with status 0 and the terminal as it was.
# A second run is ended by SIGTERM and must give the terminal back too.
#   tmux_dialog_test.sh MARLUN MAKE_SAMPLE_MACHINE
set -uo pipefail
marlun=$1
make_machine=$2
work=$(mktemp -d /tmp/marlun-tmux-XXXXXX)
socket="marlun-test-$$"
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tmux_ kill-server 2>/dev/null; rm -rf "$work"' EXIT
source "$(dirname "$0")/checks.sh"

session=
screen() { tmux_ capture-pane -p -t "$session"; }
has() { screen | grep -qF -- "$1"; }

# wait_for CONDITION...: up to 10 s.
wait_for() {
  for _ in $(seq 100); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# start NAME: runs marlun in a fresh 80 x 24 session; the shell around it
# notes the terminal settings before and after, and marlun's status.
start() {
  local machine="$work/$1"
  "$make_machine" "$machine"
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
  tmux_ new-session -d -s "$1" -x 80 -y 24 "TERM=screen bash '$work/$1.sh'"
  [ -n "$session" ] && tmux_ kill-session -t "$session" 2>/dev/null
  session=$1
}

status_of() { cat "$work/$1.status" 2>/dev/null; }
finished() { [ -e "$work/$1.status" ]; }
same_terminal() { cmp -s "$work/$1.stty-before" "$work/$1.stty-after"; }

start enter
check "the dialog is drawn with OK usable" wait_for has '[>   OK   <]'
screen > "$work/done.txt"
echo "--- the terminal once the run is over ---"
cat "$work/done.txt"
echo "---"
check "caption" has 'Uninstall MARLITH'
check "text" has 'Uninstalling MARLITH...'
check "full bar" has '[######################]'
check "close box" has '[x]'

for key in Escape C-c M-F4; do
  tmux_ send-keys -t "$session" "$key"
  sleep 0.5
  check "$key changes nothing" test "$(screen)" = "$(cat "$work/done.txt")"
  check "$key does not end marlun" test ! -e "$work/enter.status"
done

tmux_ send-keys -t "$session" Enter
check "Enter ends marlun" wait_for finished enter
check "Enter: status 0" test "$(status_of enter)" = 0
check "Enter: terminal settings restored" same_terminal enter
check "Enter: the dialog is gone from the screen" test -z "$(screen | grep -F 'Uninstall MARLITH')"

start term
check "second run: dialog drawn" wait_for has '[>   OK   <]'
shell_pid=$(tmux_ display -p -t "$session" '#{pane_pid}')
marlun_pid=$(ps -o pid= --ppid "$shell_pid" | head -n 1 | tr -d ' ')
check "second run: marlun's process found" test -n "$marlun_pid"
[ -n "$marlun_pid" ] && kill -TERM "$marlun_pid"
check "SIGTERM ends marlun" wait_for finished term
check "SIGTERM: status 143" test "$(status_of term)" = 143
check "SIGTERM: terminal settings restored" same_terminal term
check "SIGTERM: the dialog is gone from the screen" \
  test -z "$(screen | grep -F 'Uninstall MARLITH')"

finish_checks
