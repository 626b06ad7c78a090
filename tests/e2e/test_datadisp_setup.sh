#!/usr/bin/env bash
# datadisp's setup values against rxsim on a pty: on the setup screen the editor sets the
# position format to UTM and the four output intervals to 1 s, F3 saves them to "setup.dat",
# SEND SETUP from the CONTROLS menu sends them, the receiver's setup copies show the new format,
# and the main data screen switches to the UTM fields. A save that fails is said on row 25 and
# on stderr. F10 ends with status 0.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init "$1"

e2e_need datadisp rxsim

link="$E2E_WORK/com1"
e2e_start_rxsim "$link" --baud 9600
printf '\000\003\000' >"$E2E_WORK/rxdisp.cfg"

# The pane outlives datadisp so that its status can be read afterwards.
e2e_start dd env QX770_COM1="$link" TERM=xterm-256color LANG=C.UTF-8 \
  sh -c '"$0" 2>dd.stderr; echo "$?" >dd.status; sleep 60' "$E2E_BIN/datadisp"
e2e_wait_for dd 'KESTRAND QX-770 DATA DISPLAY'
e2e_wait_for dd '3745\.[0-9]{2} N +12230\.00 W' 20

# Press a key n times.
press() {
  local key=$1 count=$2
  for _ in $(seq "$count"); do e2e_keys dd "$key"; done
}

e2e_keys dd 4
e2e_wait_for dd 'DISK DEFAULTS'
e2e_wait_for dd 'POS FMT +L/L/AM'

# The editor starts on the latitude: fifteen fields on is POS FMT, three options on is UTM/A.
e2e_keys dd F2
press Down 15
press PgUp 3
e2e_wait_for dd 'POS FMT +UTM/A'
# Seven on is Type 81; each entry moves to the next field.
press Down 7
for _ in 1 2 3 4; do
  e2e_keys dd -l 1
  e2e_keys dd Enter
done
e2e_wait_for dd 'Type 84 +1 '
e2e_keys dd Escape
# The editor hides the cursor when it ends.
for _ in $(seq 50); do
  [ "$(e2e_tmux display-message -p -t dd '#{cursor_flag}')" = 0 ] && break
  sleep 0.1
done
[ "$(e2e_tmux display-message -p -t dd '#{cursor_flag}')" = 0 ] || e2e_fail "Esc did not end the editor"
for type in 81 82 83 84; do
  e2e_capture dd | grep -q -E "Type $type +1 " || e2e_fail "Type $type is not 1"
done

# F3: "setup.dat" holds the 81 bytes and two name lines; the rates (offset 43) are 1, 1, 1, 1
# and the position format (offset 61) is 3.
e2e_keys dd F3
e2e_wait_file "$E2E_WORK/setup.dat"
[ "$(stat -c %s "$E2E_WORK/setup.dat")" = 83 ] ||
  e2e_fail "setup.dat is $(stat -c %s "$E2E_WORK/setup.dat") bytes, not 81 and two empty lines"
[ "$(od -An -tx1 -j43 -N8 "$E2E_WORK/setup.dat" | tr -d ' \n')" = 0100010001000100 ] ||
  e2e_fail "rates in setup.dat: $(od -An -tx1 -j43 -N8 "$E2E_WORK/setup.dat")"
[ "$(od -An -tx1 -j61 -N2 "$E2E_WORK/setup.dat" | tr -d ' \n')" = 0300 ] ||
  e2e_fail "position format in setup.dat: $(od -An -tx1 -j61 -N2 "$E2E_WORK/setup.dat")"

# SEND SETUP from the CONTROLS menu.
e2e_keys dd F1
e2e_wait_for dd 'CONTROLS'
e2e_wait_for dd '5 - SEND SETUP'
e2e_keys dd 5
for _ in $(seq 50); do
  e2e_capture dd | grep -q 'SEND SETUP' || break
  sleep 0.1
done
e2e_capture dd | grep -q 'SEND SETUP' && e2e_fail "the menu stayed open"

# The receiver keeps the new setup: both copies show UTM and intervals of 1 s.
e2e_keys dd 5
e2e_wait_for dd 'NVRAM DEFAULTS'
e2e_wait_for dd 'POSITION FORMAT +UTM/A +POSITION FORMAT +UTM/A' 10
e2e_capture dd | grep -q -E 'TYPE 84 +1 +TYPE 84 +1' || e2e_fail "the copies do not show 1 s for type 84"

# The main data screen now fills its UTM fields (zone 10, easting and northing of the fix).
e2e_keys dd 1
e2e_wait_for dd 'KESTRAND QX-770 DATA DISPLAY'
e2e_wait_for dd ' 10 +5[0-9]{5} +41[0-9]{5} N ' 10

# A save that fails says why on row 25 until the next key, which then acts as usual, and the
# same line goes to stderr at the end.
mkdir "$E2E_WORK/setup.dat.tmp"
e2e_keys dd 4
e2e_wait_for dd 'DISK DEFAULTS'
e2e_keys dd F3
e2e_wait_for dd 'Cannot save setup.dat: Is a directory'
e2e_keys dd 1
e2e_wait_for dd 'F7/Cfg F9/Swap F10/Exit'
e2e_capture dd | grep -q 'Cannot save' && e2e_fail "the notice outlived the next key"

e2e_keys dd F10
for _ in $(seq 100); do [ -s "$E2E_WORK/dd.status" ] && break; sleep 0.1; done
[ "$(cat "$E2E_WORK/dd.status" 2>/dev/null)" = 0 ] || e2e_fail "F10 ended with status $(cat "$E2E_WORK/dd.status" 2>/dev/null)"
[ "$(cat "$E2E_WORK/dd.stderr")" = "datadisp: Cannot save setup.dat: Is a directory" ] ||
  e2e_fail "stderr: $(cat "$E2E_WORK/dd.stderr")"
e2e_pass
