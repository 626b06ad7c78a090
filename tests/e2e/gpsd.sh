# gpsd for the end-to-end tests that feed it our NMEA, after lib.sh: on loopback only, in the
# foreground (-N), with its control socket, its port (a free one) and its shared-memory export
# of its own, no D-Bus, stopped by its PID: it neither needs nor disturbs a gpsd of the system.
#   gpsd_need                 skips the test (77) without gpsd and gpspipe
#   gpsd_start DEVICE         starts it on DEVICE; sets GPSD_PID and GPSD_PORT
#   gpsd_watch FILE           gpspipe -w into FILE from now on; sets PIPE_PID
#   gpsd_stop                 stops it; the segments it made go (also on every exit)

gpsd_have_clients() { command -v gpsd >/dev/null 2>&1 && command -v gpspipe >/dev/null 2>&1; }

gpsd_need() {
  if ! gpsd_have_clients && [ "$(id -u)" -eq 0 ] && [ -n "${QX_SOURCE_DIR:-}" ]; then
    "$QX_SOURCE_DIR/scripts/deps" --test >"$E2E_WORK/deps.log" 2>&1 || true
  fi
  if ! gpsd_have_clients; then
    echo "SKIP: gpsd and gpspipe are not installed and cannot be installed here" \
         "(as root: scripts/deps --test, or apt-get install gpsd gpsd-clients)" >&2
    trap - EXIT
    rm -rf "$E2E_WORK"
    exit 77
  fi
  GPSD_SHM_KEY=$(printf '0x5158%04x' $(($$ % 65536)))
  GPSD_NTP_BEFORE=$(gpsd_ntp_segments | cut -d' ' -f1)
  # Without errexit here: under it the "(exit $status)" that hands a failure's status on would
  # end the trap before e2e_cleanup, leaving the programs and the tmux server running.
  trap 'status=$?; set +e; trap - ERR; gpsd_stop; (exit $status); e2e_cleanup' EXIT
}

# gpsd makes its NTP segments (keys "NTP0".."NTP7", the same for every gpsd, left empty for a
# pty) and its export segment, and leaves them behind. Ours go: the export segment, and the NTP
# segments that were not there before and that nothing holds.
gpsd_ntp_segments() { ipcs -m 2>/dev/null | awk '$1 ~ /^0x4e54503[0-7]$/ { print $1, $6 }'; }

gpsd_stop() {
  if [ -n "${GPSD_PID:-}" ]; then
    kill "$GPSD_PID" 2>/dev/null || true
    wait "$GPSD_PID" 2>/dev/null || true
    GPSD_PID=
  fi
  ipcrm -M "$GPSD_SHM_KEY" 2>/dev/null || true
  local key attached
  while read -r key attached; do
    [ -n "$key" ] && [ "$attached" = 0 ] && ! grep -qx "$key" <<<"$GPSD_NTP_BEFORE" &&
      ipcrm -M "$key" 2>/dev/null
  done <<<"$(gpsd_ntp_segments)"
  return 0
}

gpsd_start() {
  local try port
  for try in 1 2 3 4 5; do
    port=$((20000 + RANDOM % 40000))
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then continue; fi
    env -u LISTEN_PID -u LISTEN_FDS GPSD_SHM_KEY="$GPSD_SHM_KEY" \
      DBUS_SYSTEM_BUS_ADDRESS="unix:path=$E2E_WORK/no-dbus" \
      gpsd -N -n -F "$E2E_WORK/gpsd.sock" -S "$port" "$1" >>"$E2E_WORK/gpsd.log" 2>&1 &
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

gpsd_watch() {
  gpspipe -w "localhost:$GPSD_PORT" >"$1" 2>>"$E2E_WORK/gpspipe.err" &
  PIPE_PID=$!
  E2E_PIDS+=("$PIPE_PID")
}
