#!/usr/bin/env bash
# The chrony.service drop-in's command, run as systemd would run it against a scratch socket and
# configuration: the socket goes to the group, mode 0660, when chronyd makes it late; a
# configuration without the refclock line leaves the socket as it is.
set -euo pipefail
dropin="${QX_SOURCE_DIR:?}/packaging/service/chrony-qx770.conf"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/qx-dropin.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
group=$(id -gn)

# The command as the shell gets it: systemd's $$ and \\ undone, the paths and group moved here.
command=$(sed -n "s/^ExecStartPost=-\/bin\/sh -c '\(.*\)'$/\1/p" "$dropin" |
  sed -e 's/\$\$/$/g' -e 's/\\\\/\\/g' -e "s|/run/chrony.qx770.sock|$scratch/qx.sock|g" \
      -e "s|/etc/chrony|$scratch/etc|g" -e "s/chgrp qxd/chgrp $group/")
[ -n "$command" ] || { echo "FAIL: no ExecStartPost in $dropin"; exit 1; }
mkdir -p "$scratch/etc/conf.d"
make_socket() {  # a socket at $1 after $2 seconds, as chronyd makes it after forking
  python3 -c 'import socket, sys, time, os
time.sleep(float(sys.argv[2])); os.umask(0o022)
s = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM); s.bind(sys.argv[1]); time.sleep(10)' "$1" "$2" &
  SOCKET_PID=$!
}

echo "server ntp.example.org iburst" >"$scratch/etc/chrony.conf"
echo "refclock SOCK $scratch/qx.sock refid QX offset 0.25 delay 0.001" >"$scratch/etc/conf.d/qx.conf"
make_socket "$scratch/qx.sock" 0.5
sh -c "$command"
[ "$(stat -c '%a %G' "$scratch/qx.sock")" = "660 $group" ] ||
  { echo "FAIL: socket is $(stat -c '%a %G' "$scratch/qx.sock")"; exit 1; }
kill "$SOCKET_PID"; wait "$SOCKET_PID" 2>/dev/null || true
rm -f "$scratch/qx.sock" "$scratch/etc/conf.d/qx.conf"

# Without the refclock line the socket stays as chronyd made it.
make_socket "$scratch/qx.sock" 0
for _ in $(seq 50); do [ -S "$scratch/qx.sock" ] && break; sleep 0.1; done
sh -c "$command"
[ "$(stat -c '%a' "$scratch/qx.sock")" = 755 ] || { echo "FAIL: socket changed"; exit 1; }
kill "$SOCKET_PID"; wait "$SOCKET_PID" 2>/dev/null || true
echo PASS
