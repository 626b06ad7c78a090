#!/usr/bin/env bash
# datadisp in a real terminal against rxsim on a pty (COM1 at 9600 baud from an "rxdisp.cfg" of
# 00 03 00): the main data screen fills with live values, F9 goes through the six screens and
# back, F2 pauses and resumes; when the simulator stops, the status line's port text blinks in
# light red, and it is drawn as usual again once a new simulator sends frames behind the same
# link; F10 ends with status 0 and leaves the terminal in the mode it found (stty -a the same
# before and after). SIGTERM ends a second run with 143, also restored.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init "$1"

e2e_need datadisp rxsim

link="$E2E_WORK/com1"
e2e_start_rxsim "$link" --baud 9600
printf '\000\003\000' >"$E2E_WORK/rxdisp.cfg"

# The pane outlives datadisp, so its status and the terminal's modes can be read afterwards;
# NAME.pid holds datadisp's own process id (the inner shell execs it).
cat >"$E2E_WORK/run.sh" <<'SCRIPT'
name=$1 program=$2
stty -a >"$name.before"
sh -c 'echo $$ >"$1.pid"; exec "$2" 2>"$1.stderr"' sh "$name" "$program"
echo "$?" >"$name.status"
stty -a >"$name.after"
sleep 60
SCRIPT
run_datadisp() {
  e2e_start "$1" env QX770_COM1="$link" TERM=xterm-256color LANG=C.UTF-8 \
    sh "$E2E_WORK/run.sh" "$1" "$E2E_BIN/datadisp"
}

wait_status() {
  local name=$1
  for _ in $(seq 100); do [ -s "$E2E_WORK/$name.after" ] && return 0; sleep 0.1; done
  e2e_fail "$name did not end"
}

run_datadisp dd
e2e_wait_for dd 'KESTRAND QX-770 DATA DISPLAY'
e2e_wait_for dd 'COM1 +9600 BAUD'
# Live values: the simulator's position (37.752 N, 122.5 W), its fix and the channels.
e2e_wait_for dd '3745\.[0-9]{2} N +12230\.00 W' 20
e2e_wait_for dd '3D Fixes' 20
e2e_wait_for dd 'STAT +T-N?E ' 20
e2e_capture dd | grep -q -E 'PRN +[0-9]{2} +[0-9]{2}' || e2e_fail "no PRNs on the channel rows"

# F9 through the six screens and back to the main screen.
for title in 'SAT STATUS' 'RAW SERIAL DATA' 'SETUP VALUES' 'F2/Update' 'CONFIGURE DATA LOG' \
             'KESTRAND QX-770 DATA DISPLAY'; do
  e2e_keys dd F9
  e2e_wait_for dd "$title"
done
# The main screen fills again on the next redraw.
e2e_wait_for dd 'STAT +T-N?E ' 10

# F2 pauses (the key bar gives way to the resume note), F9 is refused, F2 resumes.
e2e_keys dd F2
e2e_wait_for dd 'F2/Resume'
e2e_keys dd F9
sleep 0.5
e2e_capture dd | grep -q 'KESTRAND QX-770 DATA DISPLAY' || e2e_fail "F9 changed the screen while paused"
e2e_keys dd F2
e2e_wait_for dd 'F7/Cfg F9/Swap F10/Exit'

# port_text SGR: waits until the escape sequences before " COM1 " on row 2 are SGR (a pattern).
port_text() {
  local deadline=$((SECONDS + 25))
  while [ $SECONDS -le $deadline ]; do
    e2e_capture dd -e | sed -n 2p | grep -q -E -- "$1 COM1 " && return 0
    sleep 0.2
  done
  e2e_fail "the port text never looked like /$1 COM1 /: $(e2e_capture dd -e | sed -n 2p | cat -v)"
}
# The simulator stops: after twice its longest output interval (84 every 5 s) the port text
# blinks (SGR 5) in light red (91); a new simulator's frames make it yellow on black again.
kill "${E2E_PIDS[0]}"
port_text $'\e\\[5m\e\\[91m\e\\[40m'
e2e_start_rxsim "$link" --baud 9600
port_text $'  \e\\[93m\e\\[40m'  # after the line's own spaces: no blink

e2e_keys dd F10
wait_status dd
[ "$(cat "$E2E_WORK/dd.status")" = 0 ] || e2e_fail "F10 ended with status $(cat "$E2E_WORK/dd.status")"
cmp -s "$E2E_WORK/dd.before" "$E2E_WORK/dd.after" ||
  e2e_fail "terminal modes differ after F10: $(diff "$E2E_WORK/dd.before" "$E2E_WORK/dd.after")"
[ -s "$E2E_WORK/dd.stderr" ] && e2e_fail "stderr after F10: $(cat "$E2E_WORK/dd.stderr")"

# A second run ended by SIGTERM: status 128 + 15, the terminal restored.
run_datadisp term
e2e_wait_for term 'KESTRAND QX-770 DATA DISPLAY'
e2e_wait_for term 'STAT +T-N?E ' 20
kill -TERM "$(cat "$E2E_WORK/term.pid")"
wait_status term
[ "$(cat "$E2E_WORK/term.status")" = 143 ] || e2e_fail "SIGTERM ended with $(cat "$E2E_WORK/term.status")"
cmp -s "$E2E_WORK/term.before" "$E2E_WORK/term.after" ||
  e2e_fail "terminal modes differ after SIGTERM: $(diff "$E2E_WORK/term.before" "$E2E_WORK/term.after")"
e2e_pass
