#!/usr/bin/env bash
# qxd as chronyd's time source: rxsim (each second 250 ms late on the host clock) -> qxd in a
# terminal -> chronyd's SOCK refclock. chronyc lists QX reachable with an offset of about
# +250 ms; qxd --calibrate 30 reports that delay within 2 ms; with the offset it printed in the
# configuration, chronyc shows QX within 2 ms of zero.
#
# chronyd runs with -x (it never touches the system clock) in the foreground, with port 0 (no
# NTP), its command socket, pid file and refclock socket in a private folder of mode 0700, and is
# stopped by its PID. QX is noselect: chronyd would otherwise steer its own idea of the time to
# the source and the offsets shown would tend to zero whatever they were.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init "$1"

e2e_need qxd rxsim

have_chrony() { command -v chronyd >/dev/null 2>&1 && command -v chronyc >/dev/null 2>&1; }
if ! have_chrony && [ "$(id -u)" -eq 0 ] && [ -n "${QX_SOURCE_DIR:-}" ]; then
  "$QX_SOURCE_DIR/scripts/deps" --test >"$E2E_WORK/deps.log" 2>&1 || true
fi
if ! have_chrony; then
  echo "SKIP: chronyd and chronyc are not installed and cannot be installed here" \
       "(as root: scripts/deps --test, or apt-get install chrony)" >&2
  trap - EXIT
  rm -rf "$E2E_WORK"
  exit 77
fi

chrony_dir="$E2E_WORK/c"
mkdir -m 0700 "$chrony_dir"
sock="$chrony_dir/qx.sock"
cmd_sock="$chrony_dir/cmd.sock"
[ ${#cmd_sock} -lt 108 ] && [ ${#sock} -lt 108 ] || e2e_fail "socket paths too long: $sock"
rx_link="$E2E_WORK/com1"
if [ "$(id -u)" -eq 0 ]; then chrony_user=(-u root); else chrony_user=(-U); fi

stop_pid() {
  [ -n "${1:-}" ] || return 0
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
trap 'status=$?; stop_pid "${CHRONYD_PID:-}"; (exit $status); e2e_cleanup' EXIT

# start_chronyd [OFFSET]: chronyd with the QX refclock (and that offset), until its socket is there.
start_chronyd() {
  {
    echo "refclock SOCK $sock refid QX poll 0 noselect${1:+ offset $1}"
    echo "port 0"
    echo "cmdport 0"
    echo "bindcmdaddress $cmd_sock"
    echo "pidfile $chrony_dir/chronyd.pid"
  } >"$chrony_dir/chrony.conf"
  chronyd -x -d "${chrony_user[@]}" -f "$chrony_dir/chrony.conf" >>"$E2E_WORK/chronyd.log" 2>&1 &
  CHRONYD_PID=$!
  local _
  for _ in $(seq 100); do [ -S "$sock" ] && [ -S "$cmd_sock" ] && return 0; sleep 0.1; done
  e2e_fail "chronyd made no socket: $(cat "$E2E_WORK/chronyd.log")"
}

# qxd --chrony in a terminal (session $1); QXD_PID is its PID.
start_qxd() {
  rm -f "$E2E_WORK/qxd.pid"
  e2e_start "$1" sh -c '"$0" --device "$1" --chrony "$2" & echo $! > qxd.pid; wait $!; sleep 60' \
    "$E2E_BIN/qxd" "$rx_link" "$sock"
  e2e_wait_file "$E2E_WORK/qxd.pid"
  QXD_PID=$(cat "$E2E_WORK/qxd.pid")
  e2e_wait_for "$1" "time samples go to chronyd at $sock" 30
}

# wait_qx_offset LOW HIGH: until chronyc lists QX reachable with its last offset in [LOW, HIGH]
# seconds (at most 60 s).
wait_qx_offset() {
  local deadline=$((SECONDS + 60)) line=""
  while [ $SECONDS -le $deadline ]; do
    # -c: "mode,state,name,stratum,poll,reach,lastrx,offset,raw offset,error"
    line=$(chronyc -h "$cmd_sock" -c sources 2>/dev/null | awk -F, '$3 == "QX"') || true
    if [ -n "$line" ] && awk -F, -v lo="$1" -v hi="$2" \
        '{ exit !($6 != "0" && $8 >= lo && $8 <= hi) }' <<<"$line"; then
      echo "chronyc: $line" >>"$E2E_WORK/figures"
      return 0
    fi
    sleep 1
  done
  e2e_fail "chronyc shows no QX with an offset in [$1, $2]: '$line'; $(chronyc -h "$cmd_sock" sources 2>&1)"
}

start_chronyd
e2e_start_rxsim "$rx_link" --latency 0.25
start_qxd first
wait_qx_offset 0.248 0.252
# The daemon holds the line exclusively: it goes before the calibration takes the line.
kill "$QXD_PID"
for _ in $(seq 100); do kill -0 "$QXD_PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$QXD_PID" 2>/dev/null && e2e_fail "qxd still runs 10 s after SIGTERM"

# The calibration on the same line.
status=0
"$E2E_BIN/qxd" --device "$rx_link" --calibrate 30 --chrony "$sock" >"$E2E_WORK/calibrate.out" \
  2>"$E2E_WORK/calibrate.err" || status=$?
[ "$status" = 0 ] || e2e_fail "qxd --calibrate ended with $status: $(cat "$E2E_WORK/calibrate.out" "$E2E_WORK/calibrate.err")"
offset=$(sed -n "s|^refclock SOCK $sock refid QX offset \([0-9.]*\) delay [0-9.]*\$|\1|p" \
  "$E2E_WORK/calibrate.out")
[ -n "$offset" ] || e2e_fail "no refclock line: $(cat "$E2E_WORK/calibrate.out")"
awk -v x="$offset" 'BEGIN { exit !(x >= 0.248 && x <= 0.252) }' ||
  e2e_fail "calibrated offset $offset is not 0.25 s within 2 ms"
cat "$E2E_WORK/calibrate.out" >>"$E2E_WORK/figures"

# With that offset, QX is on time.
stop_pid "$CHRONYD_PID"
start_chronyd "$offset"
start_qxd second
wait_qx_offset -0.002 0.002
cat "$E2E_WORK/figures"  # the figures of the run, for ctest -V
e2e_pass
