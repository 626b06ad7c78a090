#!/usr/bin/env bash
# datadisp's logs and its satellite status screen in a real terminal against rxsim on a pty.
#  1. rxsim replays a raw log it wrote itself (known frames); the data log and the raw log are
#     switched on for 10 s and off again; the raw log, converted with rawconv, holds the same
#     epochs as the reference log; the data log holds whole records of the selected items.
#  2. Live: message 86 requested from the CONTROLS menu fills the almanac pages of the
#     satellite status screen; F3 computes a schedule whose grid is full at the next redraw.
#  3. SIGTERM, SIGHUP and SIGINT while both logs are on: status 128 + the signal, and both
#     logs end with a whole record and a whole frame (nothing written was lost).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
E2E_BIN=$(cd "$E2E_BIN" && pwd)

e2e_need datadisp rxsim rawconv
cd "$E2E_WORK"

printf '\000\003\000' >rxdisp.cfg  # colour, 9600 baud, COM1
# "setup.dat": 81 bytes of zeros (position 0/0, mask 0, local offset 0), then the raw log name
# and the data log name, one a line.
write_setup() {
  { head -c 81 /dev/zero; printf '%s\n%s\n' "$1" "$2"; } >setup.dat
}
# "logs.dat": items 0 (LAT/LON), 3 (FIX SATS), 12 (PDOP), 18 (FIX TIME), 19 (UTC TIME) and the
# raw message types 81, 82 and 83 (items 30-32).
logs_dat=$(for i in $(seq 0 35); do
  case $i in 0|3|12|18|19|30|31|32) printf '\\001\\000' ;; *) printf '\\000\\000' ;; esac
done)
printf "$logs_dat" >logs.dat
[ "$(stat -c %s logs.dat)" = 72 ] || e2e_fail "logs.dat is not 72 bytes"

# The pane outlives datadisp, so that its status can be read; NAME.pid holds its process id.
cat >run.sh <<'SCRIPT'
name=$1 program=$2
sh -c 'echo $$ >"$1.pid"; exec "$2" 2>"$1.stderr"' sh "$name" "$program"
echo "$?" >"$name.status"
sleep 60
SCRIPT
run_datadisp() {  # name link
  e2e_start "$1" env QX770_COM1="$2" TERM=xterm-256color LANG=C.UTF-8 \
    sh "$E2E_WORK/run.sh" "$1" "$E2E_BIN/datadisp"
}
wait_status() {
  for _ in $(seq 100); do [ -s "$1.status" ] && return 0; sleep 0.1; done
  e2e_fail "$1 did not end"
}

# The type of every frame of a raw log, one a line, checking that the frames are whole and back
# to back: "$$", length L, L + 2 more bytes up to the line feed, nothing after the last one.
frame_types() {
  od -An -v -tu1 -w1 "$1" | awk '
    { b[n++] = $1 }
    END {
      i = 0
      while (i < n) {
        if (i + 5 > n || b[i] != 36 || b[i + 1] != 36) { print "bad frame start at " i; exit 1 }
        total = b[i + 2] * 256 + b[i + 3] + 4
        if (i + total > n || b[i + total - 1] != 10) { print "cut frame at " i; exit 1 }
        print b[i + 4]
        i += total
      }
    }'
}

# Every line of a data log ends in CR LF, and the log ends with the last item of a record.
check_records() {
  local log=$1 last_item=$2
  [ -s "$log" ] || e2e_fail "$log is empty"
  if tr -d '\r' <"$log" | cmp -s - "$log"; then e2e_fail "$log has no CR LF line ends"; fi
  if awk '!/\r$/ { bad = 1 } END { exit !bad }' "$log"; then
    e2e_fail "$log has a line without CR LF: $(cat -A "$log" | head)"
  fi
  [ "$(tail -c 1 "$log" | od -An -tx1 | tr -d ' ')" = 0a ] || e2e_fail "$log ends within a line"
  tail -n 1 "$log" | grep -q "^$last_item" ||
    e2e_fail "$log ends within a record: $(tail -n 2 "$log" | cat -A)"
}

# ---- 1. the logs against a replayed raw log -------------------------------------------------
"$E2E_BIN/rxsim" --write-log ref.log --epochs 40 2>rxsim-write.err ||
  e2e_fail "rxsim --write-log failed: $(cat rxsim-write.err)"
write_setup raw.log oem.log
e2e_start_rxsim "$E2E_WORK/replay" --baud 9600 --replay ref.log
run_datadisp logs "$E2E_WORK/replay"
e2e_wait_for logs 'KESTRAND QX-770 DATA DISPLAY'
e2e_wait_for logs 'DATA LOG OFF +RAW LOG OFF'
e2e_keys logs F5
e2e_keys logs F6
e2e_wait_for logs 'DATA LOG ON +RAW LOG ON'
sleep 10
e2e_keys logs F5
e2e_keys logs F6
e2e_wait_for logs 'DATA LOG OFF +RAW LOG OFF'

records=$(grep -c '^PDOP = ' oem.log || true)
[ "$records" -ge 6 ] || e2e_fail "only $records data records in 10 s: $(cat -A oem.log | head)"
check_records oem.log 'UTC time = '
grep -q -E '^L/L/A/Mt = 37\.752000 -122\.500000 10'$'\r''$' oem.log ||
  e2e_fail "no position line in the data log: $(head -n 5 oem.log | cat -A)"
frame_types raw.log >raw.types || e2e_fail "raw log: $(tail -n 1 raw.types)"
frames=$(wc -l <raw.types)

"$E2E_BIN/rawconv" raw.log >/dev/null 2>rawconv.err || e2e_fail "rawconv raw.log: $(cat rawconv.err)"
"$E2E_BIN/rawconv" ref.log >/dev/null 2>>rawconv.err || e2e_fail "rawconv ref.log: $(cat rawconv.err)"
epochs=$(wc -l <raw.PVT)
[ "$epochs" -ge 6 ] || e2e_fail "only $epochs epochs in the raw log ($frames frames)"
# The raw log's epochs are a run of the reference log's, line for line.
first=$(head -n 1 raw.PVT)
start=$(grep -n -x -F -- "$first" ref.PVT | head -n 1 | cut -d: -f1)
[ -n "$start" ] || e2e_fail "the raw log's first epoch is not in the reference: $first"
sed -n "${start},$((start + epochs - 1))p" ref.PVT | cmp -s - raw.PVT ||
  e2e_fail "raw log epochs differ from the reference: $(sed -n "${start},+$((epochs - 1))p" ref.PVT | diff - raw.PVT | head)"
# Only the selected types (81, 82, 83: 129..131), an 81 for every epoch.
grep -q -v -x -E '129|130|131' raw.types && e2e_fail "raw log holds other types: $(sort -u raw.types)"
[ "$(grep -c -x 129 raw.types)" -ge "$epochs" ] || e2e_fail "fewer fixes than epochs in the raw log"

e2e_keys logs F10
wait_status logs
[ "$(cat logs.status)" = 0 ] || e2e_fail "F10 ended with status $(cat logs.status)"
[ -s logs.stderr ] && e2e_fail "stderr after F10: $(cat logs.stderr)"

# ---- 2. almanac pages and a schedule from the live receiver ---------------------------------
e2e_start_rxsim "$E2E_WORK/com1" --baud 9600
write_setup raw2.log oem2.log
run_datadisp sat "$E2E_WORK/com1"
e2e_wait_for sat 'KESTRAND QX-770 DATA DISPLAY'
e2e_keys sat 2
e2e_wait_for sat 'SAT STATUS'
e2e_wait_for sat 'SAT SCHEDULE FOR +- +0. MASK'  # no sched.dat yet
# CONTROLS, MESSAGE REQUEST, type 86, sub-type 0.
e2e_keys sat F1
e2e_wait_for sat 'CONTROLS'
e2e_keys sat 1
e2e_wait_for sat 'TYPE ='
e2e_keys sat -l 86
e2e_keys sat Enter
e2e_wait_for sat 'SUB-TYPE ='
e2e_keys sat -l 0
e2e_keys sat Enter
e2e_wait_file "$E2E_WORK/1032.alm" 20
for _ in $(seq 50); do [ "$(stat -c %s 1032.alm)" = 1032 ] && break; sleep 0.1; done
# The pages are drawn when the screen is entered and on F2.
e2e_keys sat F2
e2e_wait_for sat 'SATELLITE PRN    =  [0-9]{2}'
e2e_wait_for sat 'WEEK NUMBER      =  [0-9]+'
e2e_wait_for sat 'ECCENTRICITY     = [ -][0-9]\.[0-9]{10}E[-+][0-9]{2}'
e2e_wait_for sat 'ALMANAC +( +A){3}' 10  # the flags of the type 83 messages

e2e_keys sat F3
e2e_wait_for sat 'SAT SCHEDULE FOR [0-9]{2}/[0-9]{2}/1[0-9]{2} -  0. MASK' 30
full_rows=$(e2e_capture sat | grep -o -E '[0-9]{2}/[0-9]{2}:( [ 0-9][0-9]){4}' | wc -l)
[ "$full_rows" = 24 ] || e2e_fail "$full_rows of 24 grid rows hold four counts"
e2e_capture sat | grep -q 'Computing' && e2e_fail "the spinner text stayed on the screen"
[ "$(stat -c %s sched.dat)" -ge 196 ] || e2e_fail "sched.dat too short"
e2e_keys sat F10
wait_status sat
[ "$(cat sat.status)" = 0 ] || e2e_fail "F10 ended with status $(cat sat.status)"

# ---- 3. signals while logging ---------------------------------------------------------------
for signal in TERM HUP INT; do
  write_setup "raw$signal.log" "oem$signal.log"
  run_datadisp "sig$signal" "$E2E_WORK/com1"
  e2e_wait_for "sig$signal" 'KESTRAND QX-770 DATA DISPLAY'
  e2e_keys "sig$signal" F5
  e2e_keys "sig$signal" F6
  e2e_wait_for "sig$signal" 'DATA LOG ON +RAW LOG ON'
  for _ in $(seq 100); do [ "$(grep -c '^UTC time' "oem$signal.log")" -ge 3 ] && break; sleep 0.1; done
  kill "-$signal" "$(cat "sig$signal.pid")"
  wait_status "sig$signal"
  expected=$((128 + $(kill -l "$signal")))
  [ "$(cat "sig$signal.status")" = "$expected" ] ||
    e2e_fail "SIG$signal ended with $(cat "sig$signal.status"), not $expected"
  check_records "oem$signal.log" 'UTC time = '
  frame_types "raw$signal.log" >"raw$signal.types" ||
    e2e_fail "raw$signal.log: $(tail -n 1 "raw$signal.types")"
  [ -s "raw$signal.types" ] || e2e_fail "raw$signal.log is empty"
done
e2e_pass
