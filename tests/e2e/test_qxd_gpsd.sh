#!/usr/bin/env bash
# qxd with real NMEA clients: rxsim (a southern and western place) -> qxd in a terminal ->
# its pty -> gpsd -> gpspipe -w. gpsd shows 3D fixes with the time and rxsim's position within
# 1e-5 degrees, and the satellites rxsim tracks; rxsim stopped and started again behind the same
# link: the bridge says so, recovers, and gpsd has fixes again within 10 s; SIGTERM ends the
# bridge within 2 s, its link gone.
#
# gpsd runs here on loopback only, in the foreground (-N), with its control socket, its port
# (a free one) and its shared-memory export of its own, no D-Bus, and is stopped by its PID: it
# neither needs nor disturbs a gpsd of the system, which may run meanwhile.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init "$1"

e2e_need qxd rxsim rawconv

have_clients() { command -v gpsd >/dev/null 2>&1 && command -v gpspipe >/dev/null 2>&1; }
if ! have_clients && [ "$(id -u)" -eq 0 ] && [ -n "${QX_SOURCE_DIR:-}" ]; then
  "$QX_SOURCE_DIR/scripts/deps" --test >"$E2E_WORK/deps.log" 2>&1 || true
fi
if ! have_clients; then
  echo "SKIP: gpsd and gpspipe are not installed and cannot be installed here" \
       "(as root: scripts/deps --test, or apt-get install gpsd gpsd-clients)" >&2
  trap - EXIT
  rm -rf "$E2E_WORK"
  exit 77
fi

lat=-34.6037
lon=-58.3816
start=2026-03-01T12:00:00Z
rx_link="$E2E_WORK/com1"
gps_link="$E2E_WORK/gps0"
shm_key=$(printf '0x5158%04x' $(($$ % 65536)))
# gpsd makes its NTP segments (keys "NTP0".."NTP7", the same for every gpsd, left empty for a
# pty) and its export segment, and leaves them behind. On every exit ours go: the export
# segment, and the NTP segments that were not there before and that nothing holds.
ntp_segments() { ipcs -m 2>/dev/null | awk '$1 ~ /^0x4e54503[0-7]$/ { print $1, $6 }'; }
ntp_before=$(ntp_segments | cut -d' ' -f1)
remove_segments() {
  ipcrm -M "$shm_key" 2>/dev/null || true
  local key attached
  while read -r key attached; do
    [ -n "$key" ] && [ "$attached" = 0 ] && ! grep -qx "$key" <<<"$ntp_before" &&
      ipcrm -M "$key" 2>/dev/null
  done <<<"$(ntp_segments)"
  return 0
}
stop_gpsd() {
  [ -n "${GPSD_PID:-}" ] || return 0
  kill "$GPSD_PID" 2>/dev/null || true
  wait "$GPSD_PID" 2>/dev/null || true
}
trap 'status=$?; stop_gpsd; remove_segments; (exit $status); e2e_cleanup' EXIT

# start_rxsim TIME: the receiver from TIME on, behind $rx_link. Its status (84) comes every
# second like the fix, so that the fix kind follows the receiver's start-up within a second.
start_rxsim() {
  "$E2E_BIN/rxsim" --link "$rx_link" --lat "$lat" --lon "$lon" --alt 25 --time "$1" \
    --rates 1,1,1,1 \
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

# Waits up to $2 seconds (default 10) until the bridge's pane, wrapped lines joined, matches $1.
wait_bridge() {
  local deadline=$((SECONDS + ${2:-10}))
  until e2e_capture bridge -J | grep -q -E -- "$1"; do
    [ $SECONDS -le $deadline ] || e2e_fail "timed out waiting for /$1/ from the bridge"
    sleep 0.1
  done
}

# The bridge in a terminal; the pane outlives it to keep its status. The simulated dates are of
# 2026: a week floor below them keeps them (the build date's floor would take them for a rollover).
e2e_start bridge sh -c '"$0" --device "$1" --nmea "$2" --week-floor 2026-01-01 & echo $! > qxd.pid; wait $!;
  echo $? > qxd.status; sleep 60' "$E2E_BIN/qxd" "$rx_link" "$gps_link"
wait_bridge "NMEA on /dev/pts/[0-9]+ \\(link $gps_link\\)"
QXD_PID=$(cat "$E2E_WORK/qxd.pid")
pts=$(readlink "$gps_link")
[ "$(stat -c %G "$pts")" = dialout ] || e2e_fail "$pts belongs to group $(stat -c %G "$pts")"

# gpsd on a free loopback port, with its own control socket and export segment, no D-Bus.
start_gpsd() {
  local try port
  for try in 1 2 3 4 5; do
    port=$((20000 + RANDOM % 40000))
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then continue; fi
    env -u LISTEN_PID -u LISTEN_FDS GPSD_SHM_KEY="$shm_key" \
      DBUS_SYSTEM_BUS_ADDRESS="unix:path=$E2E_WORK/no-dbus" \
      gpsd -N -n -F "$E2E_WORK/gpsd.sock" -S "$port" "$gps_link" >>"$E2E_WORK/gpsd.log" 2>&1 &
    GPSD_PID=$!
    E2E_PIDS+=("$GPSD_PID")
    for _ in $(seq 50); do
      kill -0 "$GPSD_PID" 2>/dev/null || break
      if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then GPSD_PORT=$port; return 0; fi
      sleep 0.1
    done
    kill "$GPSD_PID" 2>/dev/null || true
  done
  e2e_fail "gpsd did not start: $(cat "$E2E_WORK/gpsd.log")"
}
start_gpsd

# gpsd's reports into file $1 from now on, until PIPE_PID is ended.
watch_gpsd() {
  gpspipe -w "localhost:$GPSD_PORT" >"$1" 2>>"$E2E_WORK/gpspipe.err" &
  PIPE_PID=$!
  E2E_PIDS+=("$PIPE_PID")
}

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

reports="$E2E_WORK/reports.json"
watch_gpsd "$reports"
deadline=$((SECONDS + 30))
until [ -n "$(fix_line "$reports" 2026-03-01T12:0)" ] && [ -n "$(sky_prns "$reports")" ]; do
  [ $SECONDS -le $deadline ] || e2e_fail "no 3D fix at $lat $lon from gpsd: $(tail -n 5 "$reports")"
  sleep 0.2
done
kill "$PIPE_PID"
sky=$(sky_prns "$reports")
grep -qxF "$sky" "$E2E_WORK/tracked.txt" ||
  e2e_fail "gpsd's satellites '$sky' are not the ones rxsim tracks: $(cat "$E2E_WORK/tracked.txt")"
grep -q '"driver":"NMEA0183"' "$reports" || e2e_fail "gpsd did not take the pty for NMEA 0183"

# The receiver goes away and comes back (two minutes later in its time) behind the same link.
kill "$RXSIM_PID"
wait "$RXSIM_PID" 2>/dev/null || true
wait_bridge "lost the receiver's line $rx_link"
sleep 2
again="$E2E_WORK/again.json"
watch_gpsd "$again"
start_rxsim 2026-03-01T12:02:00Z
deadline=$((SECONDS + 10))
until [ -n "$(fix_line "$again" 2026-03-01T12:02)" ]; do
  [ $SECONDS -le $deadline ] || e2e_fail "gpsd has no fix 10 s after rxsim came back: $(tail -n 3 "$again")"
  sleep 0.2
done
kill "$PIPE_PID"
wait_bridge "the receiver's line $rx_link is back"
[ "$(readlink "$gps_link")" = "$pts" ] || e2e_fail "the bridge's pty changed"
[ "$(e2e_capture bridge -J | grep -c 'lost the receiver')" = 1 ] || e2e_fail "the loss was said more than once"

# SIGTERM: gone within 2 s, status 143, no link.
kill -TERM "$QXD_PID"
end=$(($(date +%s%N) + 2000000000))
while [ ! -s "$E2E_WORK/qxd.status" ]; do
  [ "$(date +%s%N)" -le "$end" ] || e2e_fail "qxd still runs 2 s after SIGTERM"
  sleep 0.05
done
[ "$(cat "$E2E_WORK/qxd.status")" = 143 ] || e2e_fail "qxd ended with $(cat "$E2E_WORK/qxd.status")"
[ ! -L "$gps_link" ] || e2e_fail "the link $gps_link is still there"

stop_gpsd
e2e_pass
