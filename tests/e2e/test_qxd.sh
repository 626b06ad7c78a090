#!/usr/bin/env bash
# qxd sharing the receiver with its real clients, all at once: rxsim (a southern and western
# place) -> qxd in a terminal -> its NMEA pty -> gpsd -> gpspipe -w, while datadisp in a terminal
# works on qxd's raw pty and every frame goes to the day's log. gpsd shows 3D fixes with the time
# and rxsim's position within 1e-5 degrees, and the satellites rxsim tracks; datadisp (at its
# own 1200 baud: the raw pty's rate changes nothing) shows the main screen's fields changing and,
# on the setup copies screen, both records after F2. rxsim stopped and started again behind the
# same link: qxd says so, recovers, and gpsd and datadisp have data again without a restart.
# After datadisp quits, cdu on the raw pty sends a position that rxsim obeys (its -v note, and the
# next fixes at the new place through gpsd). SIGTERM ends qxd within 2 s, its links gone, and the
# day's log is a raw log rawconv reads. systemd-analyze verifies the service unit, made to start
# the built qxd.
#
# gpsd runs as tests/e2e/gpsd.sh starts it: it neither needs nor disturbs a gpsd of the system.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/gpsd.sh"
e2e_init "$1"

e2e_need qxd rxsim rawconv datadisp cdu
gpsd_need
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR
# A failure keeps qxd's lines and datadisp's screen in the work directory.
eval "$(declare -f e2e_fail | sed '1s/e2e_fail/e2e_fail_here/')"
e2e_fail() {
  e2e_capture qxd -J -S - >"$E2E_WORK/qxd.pane" 2>/dev/null || true
  e2e_capture dd >"$E2E_WORK/dd.pane" 2>/dev/null || true
  e2e_fail_here "$@"
}

lat=-34.6037
lon=-58.3816
start=2026-03-01T12:00:00Z
rx_link="$E2E_WORK/com1"
gps_link="$E2E_WORK/gps0"
raw_link="$E2E_WORK/raw"
logs="$E2E_WORK/logs"

# start_rxsim TIME: the receiver from TIME on, behind $rx_link. Its status (84) comes every
# second like the fix, so that the fix kind follows the receiver's start-up within a second.
start_rxsim() {
  "$E2E_BIN/rxsim" --link "$rx_link" --lat "$lat" --lon "$lon" --alt 25 --time "$1" \
    --rates 1,1,1,1 -v \
    >>"$E2E_WORK/rxsim.out" 2>>"$E2E_WORK/rxsim.err" &
  RXSIM_PID=$!
  E2E_PIDS+=("$RXSIM_PID")
  for _ in $(seq 100); do [ -e "$rx_link" ] && return 0; sleep 0.1; done
  e2e_fail "rxsim made no pty link: $(cat "$E2E_WORK/rxsim.err")"
}

# The satellites rxsim tracks at that time and place, from a log it writes for the same start:
# one sorted PRN list per epoch (channels with a PRN that are not idle), as rawconv's table
# shows them.
"$E2E_BIN/rxsim" --write-log "$E2E_WORK/ref.log" --epochs 120 --time "$start" --lat "$lat" \
  --lon "$lon" --alt 25
"$E2E_BIN/rawconv" "$E2E_WORK/ref.log" >/dev/null
tail -n +4 "$E2E_WORK/ref.OUT" | awk '{
  list = ""
  for (i = 8; i <= 17; i++) { split($i, c, "/"); if (c[1] != "00" && c[2] != "00") list = list " " c[2] + 0 }
  print list }' | while read -r line; do tr ' ' '\n' <<<"$line" | sed '/^$/d' | sort -n | tr '\n' ' '; echo; done |
  sort -u >"$E2E_WORK/tracked.txt"
[ -s "$E2E_WORK/tracked.txt" ] || e2e_fail "no tracked satellites in the reference log"

start_rxsim "$start"

# Waits up to $2 seconds (default 10) until qxd's pane, wrapped lines joined, matches $1.
wait_qxd() {
  local deadline=$((SECONDS + ${2:-10}))
  until e2e_capture qxd -J | grep -q -E -- "$1"; do
    [ $SECONDS -le $deadline ] || e2e_fail "timed out waiting for /$1/ from qxd"
    sleep 0.1
  done
}
# How many of qxd's lines match $1.
qxd_says() { e2e_capture qxd -J -S - | grep -c -E -- "$1" || true; }

# qxd in a terminal; the pane outlives it to keep its status. Its journal-style lines stay in the
# pane's history. The simulated dates are of 2026: a week floor below them keeps them (the build
# date's floor would take them for a rollover).
e2e_start qxd sh -c '"$0" --device "$1" --nmea "$2" --raw "$3" --log-dir "$4" \
  --week-floor 2026-01-01 & echo $! > qxd.pid; wait $!; echo $? > qxd.status; sleep 60' \
  "$E2E_BIN/qxd" "$rx_link" "$gps_link" "$raw_link" "$logs"
wait_qxd "NMEA on /dev/pts/[0-9]+ \\(link $gps_link\\)"
wait_qxd "raw line on /dev/pts/[0-9]+ \\(link $raw_link\\)"
QXD_PID=$(cat "$E2E_WORK/qxd.pid")
E2E_PIDS+=("$QXD_PID")  # a background job does not hear its terminal hang up: ended at cleanup
pts=$(readlink "$gps_link")
[ "$(stat -c %G "$pts")" = dialout ] || e2e_fail "$pts belongs to group $(stat -c %G "$pts")"

gpsd_start "$gps_link"

# A TPV line in file $1 with mode 3, a time beginning with $2 and rxsim's position.
fix_line() {
  grep '"class":"TPV"' "$1" | grep '"mode":3' | grep "\"time\":\"$2" |
    awk -v lat="$lat" -v lon="$lon" '{
      if (match($0, /"lat":-?[0-9.]+/)) la = substr($0, RSTART + 6, RLENGTH - 6); else next
      if (match($0, /"lon":-?[0-9.]+/)) lo = substr($0, RSTART + 6, RLENGTH - 6); else next
      d1 = la - lat; d2 = lo - lon
      if (d1 < 0) d1 = -d1; if (d2 < 0) d2 = -d2
      if (d1 <= 1e-5 && d2 <= 1e-5) { print; exit }
    }'
}

# The PRNs of the last SKY report in file $1 that lists satellites, sorted, on one line.
sky_prns() {
  grep '"class":"SKY"' "$1" | grep '"satellites":\[{' | tail -n 1 |
    grep -o '"PRN":[0-9]*' | cut -d: -f2 | sort -n | tr '\n' ' '
}

# Waits up to 10 s until gpsd's reports in file $1 (from gpsd_watch) hold a fix at $lat $lon
# whose time begins with $2, then ends that gpspipe; $3 says when it was due.
wait_fix() {
  local deadline=$((SECONDS + 10))
  until [ -n "$(fix_line "$1" "$2")" ]; do
    [ $SECONDS -le $deadline ] || e2e_fail "gpsd has no fix at $lat $lon $3: $(tail -n 3 "$1")"
    sleep 0.2
  done
  kill "$PIPE_PID" 2>/dev/null || true
}

reports="$E2E_WORK/reports.json"
gpsd_watch "$reports"
deadline=$((SECONDS + 30))
until [ -n "$(fix_line "$reports" 2026-03-01T12:0)" ] && [ -n "$(sky_prns "$reports")" ]; do
  [ $SECONDS -le $deadline ] || e2e_fail "no 3D fix at $lat $lon from gpsd: $(tail -n 5 "$reports")"
  sleep 0.2
done
kill "$PIPE_PID" 2>/dev/null || true
sky=$(sky_prns "$reports")
grep -qxF "$sky" "$E2E_WORK/tracked.txt" ||
  e2e_fail "gpsd's satellites '$sky' are not the ones rxsim tracks: $(cat "$E2E_WORK/tracked.txt")"
grep -q '"driver":"NMEA0183"' "$reports" || e2e_fail "gpsd did not take the pty for NMEA 0183"

# datadisp on the raw pty, at its default 1200 baud on the 9600 baud line (no rxdisp.cfg).
e2e_start dd env QX770_COM1="$raw_link" TERM=xterm-256color LANG=C.UTF-8 \
  sh -c '"$0" 2>dd.stderr; echo "$?" >dd.status; sleep 60' "$E2E_BIN/datadisp"
e2e_wait_for dd 'KESTRAND QX-770 DATA DISPLAY'
E2E_PIDS+=("$(pgrep -P "$(e2e_tmux display-message -p -t dd '#{pane_pid}')" -x datadisp)")
e2e_wait_for dd 'COM1 +1200 BAUD'
e2e_wait_for dd '3436\.[0-9]{2} S +05822\.[0-9]{2} W' 20
wait_qxd 'a program opened the raw pty'
# The main screen's fields change: the time of day moves on.
dd_time() { e2e_capture dd | grep -o -E '12:0[0-9]:[0-9]{2}' | head -n 1; }
first_time=$(dd_time)
[ -n "$first_time" ] || e2e_fail "no time of day on datadisp's main screen"
e2e_wait_for dd "12:0[0-9]:[0-9]{2}" 5
deadline=$((SECONDS + 10))
until [ -n "$(dd_time)" ] && [ "$(dd_time)" != "$first_time" ]; do
  [ $SECONDS -le $deadline ] || e2e_fail "datadisp's time stands at $first_time"
  sleep 0.2
done
# The setup copies: F2 blanks them and asks for both again, through qxd, whose own requests
# never split datadisp's.
requests_before=$(grep -c 'rxsim: received 24 24 00 06 02 00 85 0[01] ' "$E2E_WORK/rxsim.err" || true)
e2e_keys dd 5
e2e_wait_for dd 'NVRAM DEFAULTS'
e2e_keys dd F2
e2e_wait_for dd 'POSITION FORMAT +L/L/AM +POSITION FORMAT +L/L/AM' 10
wait_qxd 'raw pty: command 0x02 \(10 bytes\) sent to the receiver'
[ "$(qxd_says 'raw pty: command 0x02 \(10 bytes\) sent')" -ge 2 ] ||
  e2e_fail "qxd did not pass both of datadisp's requests"
[ "$(grep -c 'rxsim: received 24 24 00 06 02 00 85 0[01] ' "$E2E_WORK/rxsim.err")" -ge $((requests_before + 2)) ] ||
  e2e_fail "rxsim did not get datadisp's requests: $(tail -n 5 "$E2E_WORK/rxsim.err")"
grep -q 'ignored .* damaged frame' "$E2E_WORK/rxsim.err" &&
  e2e_fail "rxsim got damaged frames: $(grep ignored "$E2E_WORK/rxsim.err")"
e2e_keys dd 1
e2e_wait_for dd 'KESTRAND QX-770 DATA DISPLAY'

# The receiver goes away and comes back (two minutes later in its time) behind the same link.
kill "$RXSIM_PID"
wait "$RXSIM_PID" 2>/dev/null || true
wait_qxd "lost the receiver's line $rx_link"
sleep 2
again="$E2E_WORK/again.json"
gpsd_watch "$again"
start_rxsim 2026-03-01T12:02:00Z
wait_fix "$again" 2026-03-01T12:02 "10 s after rxsim came back"
wait_qxd "the receiver's line $rx_link is back"
[ "$(readlink "$gps_link")" = "$pts" ] || e2e_fail "qxd's NMEA pty changed"
[ "$(qxd_says 'lost the receiver')" = 1 ] || e2e_fail "the loss was said more than once"
# datadisp, never restarted, shows the receiver's new time.
e2e_wait_for dd '12:0[2-9]:[0-9]{2}' 15
e2e_keys dd F10
for _ in $(seq 50); do [ -s "$E2E_WORK/dd.status" ] && break; sleep 0.1; done
[ "$(cat "$E2E_WORK/dd.status" 2>/dev/null)" = 0 ] || e2e_fail "datadisp did not end with status 0"
wait_qxd 'the program on the raw pty closed it'

# cdu on the raw pty gives the receiver a new place; rxsim notes the command and its next fixes
# are there, as gpsd reports them.
new_lat=-33.45
new_lon=-70.66
e2e_start cdu env QX770_COM1="$raw_link" "$E2E_BIN/cdu"
e2e_wait_for cdu 'ENTER CHOICE: *$'
E2E_PIDS+=("$(e2e_tmux display-message -p -t cdu '#{pane_pid}')")
answer() {
  e2e_keys cdu -l -- "$1"
  e2e_keys cdu Enter
  e2e_wait_for cdu "$2"
}
answer 2 'Enter pos in'
answer 0 'Enter latitude'
answer "$new_lat" 'Enter longitude'
answer "$new_lon" 'Enter altitude'
moved="$E2E_WORK/moved.json"
gpsd_watch "$moved"
answer 520 'ENTER CHOICE: *$'
wait_qxd 'raw pty: command 0x03 \(20 bytes\) sent to the receiver'
for _ in $(seq 50); do grep -q 'rxsim: received 24 24 00 10 03 00 ' "$E2E_WORK/rxsim.err" && break; sleep 0.1; done
grep -q 'rxsim: received 24 24 00 10 03 00 ' "$E2E_WORK/rxsim.err" ||
  e2e_fail "rxsim did not get the position: $(tail -n 3 "$E2E_WORK/rxsim.err")"
lat=$new_lat lon=$new_lon
wait_fix "$moved" 2026-03-01T12:0 "at the place cdu gave"
e2e_wait_for cdu '^24 24 00 2e 81 '  # the receiver's frames on cdu's receive display
e2e_tmux kill-session -t cdu

# SIGTERM: gone within 2 s, status 143, no link.
kill -TERM "$QXD_PID"
end=$(($(date +%s%N) + 2000000000))
while [ ! -s "$E2E_WORK/qxd.status" ]; do
  [ "$(date +%s%N)" -le "$end" ] || e2e_fail "qxd still runs 2 s after SIGTERM"
  sleep 0.05
done
[ "$(cat "$E2E_WORK/qxd.status")" = 143 ] || e2e_fail "qxd ended with $(cat "$E2E_WORK/qxd.status")"
[ ! -L "$gps_link" ] || e2e_fail "the link $gps_link is still there"
[ ! -L "$raw_link" ] || e2e_fail "the link $raw_link is still there"

# The day's log: rawconv reads it, and it holds fixes at both places.
day_log="$logs/2026-03-01.LOG"
[ -s "$day_log" ] || e2e_fail "no day log: $(ls -la "$logs")"
cp "$day_log" "$E2E_WORK/day.log"
"$E2E_BIN/rawconv" "$E2E_WORK/day.log" >"$E2E_WORK/rawconv.out" 2>&1 ||
  e2e_fail "rawconv refused the day log: $(cat "$E2E_WORK/rawconv.out")"
for place in '-34.60370 +-58.38160' '-33.45000 +-70.66000'; do
  grep -q -E -- " $place " "$E2E_WORK/day.OUT" ||
    e2e_fail "no fix at $place in the day log's table: $(cat "$E2E_WORK/day.OUT")"
done

gpsd_stop

# The service's unit, made to start the built program, as systemd reads it.
if command -v systemd-analyze >/dev/null 2>&1; then
  sed -e "s|@QXD_BINARY@|$E2E_BIN/qxd|" -e "s|@QXD_DEFAULTS@|$E2E_WORK/qxd.default|" \
    "$QX_SOURCE_DIR/packaging/service/qxd.service.in" >"$E2E_WORK/qxd.service"
  cp "$QX_SOURCE_DIR/packaging/service/qxd.default" "$E2E_WORK/qxd.default"
  systemd-analyze verify --man=no "$E2E_WORK/qxd.service" >"$E2E_WORK/verify.log" 2>&1 ||
    e2e_fail "systemd-analyze verify: $(cat "$E2E_WORK/verify.log")"
  [ -s "$E2E_WORK/verify.log" ] && e2e_fail "systemd-analyze verify says: $(cat "$E2E_WORK/verify.log")"
else
  echo "systemd-analyze is not installed: the unit was not verified" >&2
fi
e2e_pass
