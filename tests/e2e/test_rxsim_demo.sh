#!/usr/bin/env bash
# make demo's script in a real terminal: rxsim starts on a pty behind COM1, the host program
# (datadisp; cdu only in a build without it) shows the receiver's traffic, and quitting the
# program stops the simulator and removes its link. A fresh folder is seeded so the monitor is
# ready to use (both logs write at once, the schedule uses the setup's mask); a second run in a
# folder whose files the user changed keeps them (and F5 says why it cannot log without names).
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
# start_demo SESSION: runs the script in the demo folder and waits for the simulator's link.
start_demo() {
  e2e_start "$1" env QX_BIN_DIR="$E2E_BIN" QX_DEMO_DIR="$demo" bash -c \
    "'$src/scripts/demo'; echo DEMO-EXITED \$?; sleep 60"
  for _ in $(seq 100); do [ -L "$demo/com1" ] && break; sleep 0.1; done
  [ -L "$demo/com1" ] || e2e_fail "the simulator's link $demo/com1 did not appear"
}
start_demo demo
[ "$(od -An -tx1 "$demo/rxdisp.cfg" | tr -d ' \n')" = "000300" ] || e2e_fail "rxdisp.cfg is not 00 03 00"
for name in setup.dat logs.dat; do
  cmp -s "$demo/$name" "$src/scripts/demo-files/$name" || e2e_fail "$name is not the demo's seed"
done
cmp -s "$demo/1032.alm" "$src/tests/data/sample.alm" || e2e_fail "1032.alm is not the sample almanac"

if [ "$program" = datadisp ]; then
  e2e_wait_for demo "QX-770 DATA DISPLAY" 15
  # The simulator's frames reach the main data screen (its fix on the MODE field).
  e2e_wait_for demo "COM1 +9600 BAUD" 15
  e2e_wait_for demo "(Sky Search|Searching|Ephemeris|3D Fixes)" 15
  # Both logs go on at once under the seeded names and receive what the receiver sends.
  e2e_keys demo F5
  e2e_wait_for demo "DATA LOG ON" 5
  e2e_keys demo F6
  e2e_wait_for demo "RAW LOG ON" 5
  e2e_wait_file "$demo/demo.dat" 15
  e2e_wait_file "$demo/demo.raw" 15
  # The almanac is there at start; the schedule is computed with the setup's mask.
  e2e_keys demo 2
  e2e_wait_for demo "SATELLITE PRN += +01" 5
  e2e_keys demo F3
  e2e_wait_for demo "SAT SCHEDULE FOR .* 10. MASK" 15
  e2e_wait_for demo "00/00: +[0-9]+ +[0-9]+" 5
  e2e_keys demo F10
  e2e_wait_for demo "DEMO-EXITED 0" 15
  for _ in $(seq 30); do [ -L "$demo/com1" ] || break; sleep 0.1; done
  [ -L "$demo/com1" ] && e2e_fail "the simulator's link is still there after the program ended"

  # The user's own files stay as they are: monochrome, another setup, fewer log items.
  printf '\001\003\000' >"$demo/rxdisp.cfg"
  printf 'mine' >"$demo/setup.dat"
  head -c 10 "$src/scripts/demo-files/logs.dat" >"$demo/logs.dat"
  printf 'not an almanac' >"$demo/1032.alm"
  sums=$(cd "$demo" && md5sum rxdisp.cfg setup.dat logs.dat 1032.alm)
  start_demo again
  e2e_wait_for again "QX-770 DATA DISPLAY" 15
  # That setup.dat is too short to hold names: F5 says so on row 25 until the next key.
  e2e_keys again F5
  e2e_wait_for again "DATA LOG ERROR" 5
  e2e_wait_for again "No log name: set it on screen 4" 5
  e2e_keys again F5
  e2e_wait_for again "DATA LOG OFF" 5
  e2e_wait_for again "F5/Data-Log F6/Raw-Log" 5
  e2e_keys again F10
  e2e_wait_for again "DEMO-EXITED 0" 15
  [ "$(cd "$demo" && md5sum rxdisp.cfg setup.dat logs.dat 1032.alm)" = "$sums" ] ||
    e2e_fail "the demo wrote over the user's files"
  e2e_pass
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
