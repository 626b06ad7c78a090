#!/usr/bin/env bash
# cdu in a real terminal against rxsim on a pty: quiet the periodic output with a setup
# command, open a log file, request message 85 sub-type 0 from the menu, and find the reply's
# hex line both in the receive area and, with CR LF, in the log file. Item 1 ends with status 0
# and leaves the screen; SIGTERM ends with 143 and keeps the log; a line lost and back shows
# frames again; a failed send ends with 1.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init "$1"

e2e_need cdu rxsim

link="$E2E_WORK/com1"
e2e_start_rxsim "$link"

# The pane outlives cdu so that the screen it leaves behind can be read.
e2e_start cdu env QX770_COM1="$link" sh -c '"$0"; echo "$?" > cdu.status; sleep 60' "$E2E_BIN/cdu"
e2e_wait_for cdu 'TEN CHANNEL OEM CDU'
e2e_wait_for cdu 'ENTER CHOICE: *$'

# Answer one question: type the text, press Enter, wait for the next prompt.
answer() {
  e2e_keys cdu -l "$1"
  e2e_keys cdu Enter
  e2e_wait_for cdu "$2"
}

# Setup: RAM only, every periodic message off, the rest 0 (auto mode, km/h, WGS-84...).
answer 5 'NVRAM \(0 = YES; 1 = NO\)\? *$'
answer 1 'type 81 message output rate'
for question in 'type 82' 'type 83' 'type 84' 'PDOP cutoff' 'mask angle' 'minimum signal' \
                'Velocity Averaging' 'local time offset' 'pos format' 'map datum' \
                'velocity format' 'Km/Hr' 'navigation mode' 'heading type' 'UTC; 1 = Local' \
                'Dead-Reckoning' 'Force 2D' 'Filter the heading'; do
  answer 0 "$question"
done
answer 0 'ENTER CHOICE: *$'
sleep 2  # let frames already on their way arrive

answer 8 'Enter filename for logging: *$'
answer e2e.log 'Logging to -> E2E.LOG'
e2e_wait_for cdu 'ENTER CHOICE: *$'

answer 4 'Enter message type'
answer 5 'Enter the sub-type'
answer 0 'ENTER CHOICE: *$'
e2e_wait_for cdu '^24 24 00 14 85 '

screen_line=$(e2e_capture cdu | grep -E '^24 24 00 14 85 ' | tail -n 1)
[ ${#screen_line} -eq 71 ] || e2e_fail "message 85 line of ${#screen_line} characters: '$screen_line'"
e2e_wait_file "$E2E_WORK/e2e.log"
for _ in $(seq 50); do grep -q '^24 24 00 14 85 ' "$E2E_WORK/e2e.log" && break; sleep 0.1; done
log_line=$(grep -E '^24 24 00 14 85 ' "$E2E_WORK/e2e.log" | tail -n 1) ||
  e2e_fail "no message 85 line in the log: $(cat -A "$E2E_WORK/e2e.log")"
[ "$log_line" = "$screen_line "$'\r' ] ||
  e2e_fail "log line '$(printf %s "$log_line" | cat -A)' differs from the screen's '$screen_line'"
# Every log line is a receive display line ending in CR LF.
if grep -v -E $'^([0-9a-f]{2} ){1,26}\r$' "$E2E_WORK/e2e.log" | grep -q .; then
  e2e_fail "log holds other lines: $(cat -A "$E2E_WORK/e2e.log")"
fi

e2e_keys cdu -l 1
e2e_keys cdu Enter
for _ in $(seq 50); do [ -s "$E2E_WORK/cdu.status" ] && break; sleep 0.1; done
[ "$(cat "$E2E_WORK/cdu.status" 2>/dev/null)" = 0 ] || e2e_fail "cdu did not end with status 0"
# Item 1 leaves the screen as it was, the cursor on row 25, column 1.
e2e_capture cdu | head -n 1 | grep -q 'TEN CHANNEL OEM CDU' || e2e_fail "the screen was not kept"
[ "$(e2e_tmux display-message -p -t cdu '#{cursor_y} #{cursor_x}')" = "24 0" ] ||
  e2e_fail "cursor not on row 25, column 1 after exit"

# Again, and end it with SIGTERM while it logs: status 143, every line logged so far kept.
rm -f "$E2E_WORK/cdu.status"
e2e_start cdu2 env QX770_COM1="$link" sh -c '"$0"; echo "$?" > cdu.status' "$E2E_BIN/cdu"
e2e_wait_for cdu2 'ENTER CHOICE: *$'
e2e_keys cdu2 -l 8; e2e_keys cdu2 Enter
e2e_wait_for cdu2 'Enter filename for logging: *$'
e2e_keys cdu2 -l e2e2.log; e2e_keys cdu2 Enter
e2e_wait_for cdu2 'Logging to -> E2E2.LOG'
for key in 4 5 1; do e2e_keys cdu2 -l "$key"; e2e_keys cdu2 Enter; sleep 0.2; done
e2e_wait_for cdu2 '^24 24 00 14 85 01 '
shell_pid=$(e2e_tmux display-message -p -t cdu2 '#{pane_pid}')
cdu_pid=$(pgrep -P "$shell_pid" -x cdu) || e2e_fail "no cdu process under $shell_pid"
kill -TERM "$cdu_pid"
for _ in $(seq 50); do [ -s "$E2E_WORK/cdu.status" ] && break; sleep 0.1; done
[ "$(cat "$E2E_WORK/cdu.status" 2>/dev/null)" = 143 ] ||
  e2e_fail "cdu ended with '$(cat "$E2E_WORK/cdu.status" 2>/dev/null)' after SIGTERM, not 143"
grep -q $'^24 24 00 14 85 01 .*\r$' "$E2E_WORK/e2e2.log" ||
  e2e_fail "the log lost its lines: $(cat -A "$E2E_WORK/e2e2.log")"

# A lost line: the receiver hangs up after 3 s and comes back on a new pty behind the same link a
# second later; cdu reopens the line between keys (at most once a second) and shows frames again
# without a key pressed. Only message 82 (one line a second, its time in it) is sent.
link2="$E2E_WORK/com1b"
e2e_start_rxsim "$link2" --rates 0,1,0,0 --hangup-after 3 -v
e2e_start cdu4 env QX770_COM1="$link2" "$E2E_BIN/cdu"
e2e_wait_for cdu4 '^24 24 00 0c 82 '
for _ in $(seq 100); do grep -q 'line back on' "$link2.err" && break; sleep 0.1; done
grep -q 'line back on' "$link2.err" || e2e_fail "rxsim did not come back: $(cat "$link2.err")"
before=$(e2e_capture cdu4)
changed=0
for _ in $(seq 60); do
  [ "$(e2e_capture cdu4)" != "$before" ] && { changed=1; break; }
  sleep 0.1
done
[ "$changed" = 1 ] || e2e_fail "cdu shows no frame after the line came back"
cdu4_pid=$(pgrep -P "$(e2e_tmux display-message -p -t cdu4 '#{pane_pid}')" -x cdu ||
           e2e_tmux display-message -p -t cdu4 '#{pane_pid}')
# An idle cdu that rode out a lost line used almost no processor time (clock ticks, 1/100 s).
ticks=$(awk '{print $14 + $15}' "/proc/$cdu4_pid/stat")
[ "$ticks" -lt 50 ] || e2e_fail "cdu used $ticks ticks of processor time riding out a lost line"
e2e_tmux kill-session -t cdu4

# No receiver at all: the first command fails, the terminal is given back, the failure text
# follows on it and the status is 1.
rm -f "$E2E_WORK/cdu.status"
e2e_start cdu3 env QX770_COM1="$E2E_WORK/no-such-port" \
  sh -c '"$0"; echo "$?" > cdu.status; sleep 60' "$E2E_BIN/cdu"
e2e_wait_for cdu3 'ENTER CHOICE: *$'
e2e_keys cdu3 -l 9; e2e_keys cdu3 Enter
e2e_wait_for cdu3 'Select port 2 baud rate'
e2e_keys cdu3 -l 1; e2e_keys cdu3 Enter
e2e_wait_for cdu3 '^Error transfering data to OEM module$'
for _ in $(seq 50); do [ -s "$E2E_WORK/cdu.status" ] && break; sleep 0.1; done
[ "$(cat "$E2E_WORK/cdu.status" 2>/dev/null)" = 1 ] ||
  e2e_fail "cdu ended with '$(cat "$E2E_WORK/cdu.status" 2>/dev/null)' after a failed send, not 1"
e2e_pass
