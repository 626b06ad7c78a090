#!/usr/bin/env bash
# rawconv's NMEA read by gpsd: a crafted raw log (3D fixes on four satellites, all tracked, then
# 2D fixes on three, then fixes whose 82 knows no date) -> rawconv --nmea -> a pty, sent once at
# a receiver's pace -> gpsd -> gpspipe -w. gpsd counts the fix's satellites as used (GSV gives
# their signal), reports the 2D fixes as mode 2, and takes the time of day of the epochs without
# a date.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/gpsd.sh"
e2e_init "$1"
e2e_need rawconv
feed="$E2E_BIN/../tests/nmea_feed"
[ -x "$feed" ] || e2e_fail "no nmea_feed beside $E2E_BIN"
gpsd_need

"$feed" log "$E2E_WORK/drive.log"
"$E2E_BIN/rawconv" --nmea "$E2E_WORK/drive.log" >/dev/null
grep -q '^\$GPGSV,1,1,04,17,45,357,40,05,10,001,30,12,60,112,35,30,20,210,26\*' \
  "$E2E_WORK/drive.nmea" || e2e_fail "no GSV with the signals: $(head -n 6 "$E2E_WORK/drive.nmea")"

link="$E2E_WORK/gps0"
"$feed" serve "$E2E_WORK/drive.nmea" "$link" >"$E2E_WORK/feed.out" 2>"$E2E_WORK/feed.err" &
E2E_PIDS+=($!)
e2e_wait_file "$E2E_WORK/feed.out"  # the pty path, printed once the link is made
gpsd_start "$link"
reports="$E2E_WORK/reports.json"
gpsd_watch "$reports"
deadline=$((SECONDS + 10))
until grep -q '"class":"WATCH"' "$reports"; do
  [ $SECONDS -le $deadline ] || e2e_fail "gpspipe got no WATCH from gpsd: $(cat "$E2E_WORK/gpsd.log")"
  sleep 0.1
done
touch "$link.go"  # the sentences start now, once

# used_prns: the PRNs that each SKY report marks used, sorted, one report a line.
used_prns() {
  grep '"class":"SKY"' "$reports" | while read -r sky; do
    grep -o '"PRN":[0-9]*,[^}]*"used":true' <<<"$sky" | grep -o '"PRN":[0-9]*' | cut -d: -f2 |
      sort -n | tr '\n' ' '
    echo
  done
}
# tpv MODE TIME: a TPV report of that mode whose time begins with TIME. (Whole outputs are taken
# before grep -q looks at them, so that no pipe is cut short under pipefail.)
tpv() {
  local all
  all=$(grep '"class":"TPV"' "$reports" | grep -o '"mode":[0-9],"time":"[^"]*"')
  grep -q "\"mode\":$1,\"time\":\"$2" <<<"$all"
}
used() { local all; all=$(used_prns); grep -qx "$1" <<<"$all"; }

deadline=$((SECONDS + 30))
until used '5 12 17 30 ' && used '5 12 17 ' && tpv 3 2026-03-01T12:00:0 &&
      tpv 2 2026-03-01T12:00:1 && tpv 3 2026-03-01T12:00:2; do
  [ $SECONDS -le $deadline ] ||
    e2e_fail "gpsd did not report it all: used $(used_prns | sort | uniq -c | tr '\n' ';')" \
             "$(grep -c TPV "$reports") TPV: $(grep TPV "$reports" | tail -n 3)"
  sleep 0.2
done
grep -q '"driver":"NMEA0183"' "$reports" || e2e_fail "gpsd did not take the pty for NMEA 0183"
# After the first, no TPV of a 2D epoch says 3D (gpsd takes one epoch to see the change).
if tpv 3 '2026-03-01T12:00:1[2-9]'; then e2e_fail "a 2D epoch reported as 3D"; fi

gpsd_stop
e2e_pass
