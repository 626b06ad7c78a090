#!/usr/bin/env bash
# make demo's script in a real terminal: rxsim starts on a pty behind COM1, the host program
# (datadisp; cdu only in a build without it) shows the receiver's traffic, and quitting the
# program stops the simulator and removes its link.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"

src=${QX_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
[ -x "$E2E_BIN/rxsim" ] || { echo "SKIP: rxsim is not built" >&2; exit 77; }
if [ -x "$E2E_BIN/datadisp" ]; then
  program=datadisp
elif [ -x "$E2E_BIN/cdu" ]; then
  program=cdu
else
  echo "SKIP: neither datadisp nor cdu is built" >&2
  exit 77
fi

demo=$E2E_WORK/demo
e2e_start demo env QX_BIN_DIR="$E2E_BIN" QX_DEMO_DIR="$demo" bash -c \
  "'$src/scripts/demo'; echo DEMO-EXITED \$?; sleep 60"

e2e_wait_file "$demo/rxdisp.cfg" 10
[ "$(od -An -tx1 "$demo/rxdisp.cfg" | tr -d ' \n')" = "000300" ] || e2e_fail "rxdisp.cfg is not 00 03 00"
for _ in $(seq 50); do [ -L "$demo/com1" ] && break; sleep 0.1; done
[ -L "$demo/com1" ] || e2e_fail "the simulator's link $demo/com1 did not appear"

if [ "$program" = datadisp ]; then
  e2e_wait_for demo "QX-770 DATA DISPLAY" 15
  # The simulator's frames reach the main data screen (its fix on the MODE field).
  e2e_wait_for demo "COM1 +9600 BAUD" 15
  e2e_wait_for demo "(Sky Search|Searching|Ephemeris|3D Fixes)" 15
  e2e_keys demo F10
else
  e2e_wait_for demo "TEN CHANNEL OEM CDU" 15
  # Frames of type 81 from the simulator appear as hexadecimal lines.
  e2e_wait_for demo "24 24 00 2e 81" 15
  e2e_keys demo 1 Enter
fi
e2e_wait_for demo "DEMO-EXITED 0" 15
for _ in $(seq 30); do [ -e "$demo/com1" ] || break; sleep 0.1; done
[ -e "$demo/com1" ] && e2e_fail "the simulator's link is still there after the program ended"
e2e_pass
