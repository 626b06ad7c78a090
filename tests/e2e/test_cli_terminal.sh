#!/usr/bin/env bash
# In a real terminal, --help, --version and a refused argument are answered as plain text on
# the shell's screen: cdu and datadisp neither take the terminal over nor wait for a key (the
# shell prints the status at once), and what they print stays on the screen. The same questions
# without a terminal are asked by tests/release/test_cli.sh.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init "$1"

e2e_need cdu datadisp

e2e_start sh env PS1='$ ' TERM=xterm-256color sh
e2e_wait_for sh '^\$'

# ask COMMAND STATUS PATTERN: runs it on a cleared screen; the status line must follow at once
# and PATTERN stand on the screen.
ask() {
  e2e_keys sh -l "clear; $1; echo \"status=\$?\""
  e2e_keys sh Enter
  e2e_wait_for sh "^status=$2\$" 5
  e2e_capture sh | grep -q -E -- "$3" || e2e_fail "no /$3/ after: $1"
}

ask "'$E2E_BIN/cdu' --help | head -4" 0 '^Usage: cdu \[--help \| --version\]'
ask "'$E2E_BIN/cdu' --version" 0 '^cdu \(qx770-tools\) [0-9]+\.[0-9]+'
ask "'$E2E_BIN/cdu' COM2 2>&1 | head -2" 0 "^cdu: unexpected argument 'COM2'"
ask "'$E2E_BIN/cdu' COM2 2>/dev/null" 2 '^status=2'
ask "'$E2E_BIN/datadisp' --help | head -4" 0 '^Usage: datadisp \[--help \| --version\]'
ask "'$E2E_BIN/datadisp' --version" 0 '^datadisp \(qx770-tools\) [0-9]+\.[0-9]+'
ask "'$E2E_BIN/datadisp' -x 2>/dev/null" 2 '^status=2'
ask "'$E2E_BIN/datadisp' --version x 2>&1 | head -1" 0 "^datadisp: unexpected argument 'x'"
e2e_capture sh | grep -q -E 'DATA DISPLAY|TEN CHANNEL' && e2e_fail "a program drew its screen"
e2e_pass
