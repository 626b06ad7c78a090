# Shared helpers for the end-to-end tests: a private tmux server (own socket, no config, 80 x 25),
# waiting for text on the screen, and cleanup on every exit. Source it from a test_*.sh script:
#   source "$(dirname "$0")/lib.sh"; e2e_init "$1"
# The log of a run is kept only when the test fails.

e2e_init() {
  E2E_BIN=${1:?bin directory}
  if ! command -v tmux >/dev/null 2>&1; then
    echo "SKIP: tmux is not installed" >&2
    exit 77
  fi
  E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/qx-e2e.XXXXXX")
  E2E_SOCKET="qx-e2e-$$-$RANDOM"
  E2E_PIDS=()
  E2E_OK=0
  trap e2e_cleanup EXIT
}

e2e_cleanup() {
  local status=$?
  tmux -L "$E2E_SOCKET" kill-server >/dev/null 2>&1 || true
  local pid
  for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ "$E2E_OK" = 1 ] && [ "$status" = 0 ]; then
    rm -rf "$E2E_WORK"
  else
    echo "e2e: failed; work directory kept at $E2E_WORK" >&2
  fi
}

e2e_fail() {
  echo "FAIL: $*" >&2
  echo "---- screen ----" >&2
  e2e_capture >&2 || true
  exit 1
}

# Starts a command in a new 80 x 25 tmux session named $1, in the work directory.
e2e_start() {
  local name=$1; shift
  tmux -L "$E2E_SOCKET" -f /dev/null new-session -d -s "$name" -x 80 -y 25 -c "$E2E_WORK" \
    "$@"
  tmux -L "$E2E_SOCKET" set-option -t "$name" -g status off >/dev/null
  tmux -L "$E2E_SOCKET" set-option -t "$name" -g escape-time 0 >/dev/null
  tmux -L "$E2E_SOCKET" resize-window -t "$name" -x 80 -y 25 >/dev/null 2>&1 || true
}

e2e_tmux() { tmux -L "$E2E_SOCKET" "$@"; }

# The screen as text (add -e for colours): e2e_capture [target] [extra capture-pane flags]
e2e_capture() {
  local target=${1:-0}; shift || true
  tmux -L "$E2E_SOCKET" capture-pane -p -t "$target" "$@"
}

e2e_keys() {
  local target=$1; shift
  tmux -L "$E2E_SOCKET" send-keys -t "$target" "$@"
}

# Waits up to $3 seconds (default 10) until the screen of target $1 matches grep pattern $2.
e2e_wait_for() {
  local target=$1 pattern=$2 limit=${3:-10}
  local deadline=$((SECONDS + limit))
  while [ $SECONDS -le $deadline ]; do
    if e2e_capture "$target" 2>/dev/null | grep -q -E -- "$pattern"; then return 0; fi
    sleep 0.1
  done
  e2e_fail "timed out waiting for /$pattern/"
}

# Fails unless each program named is built in $E2E_BIN.
e2e_need() {
  local program
  for program in "$@"; do
    [ -x "$E2E_BIN/$program" ] || e2e_fail "no $program in $E2E_BIN"
  done
}

# Starts rxsim in the background behind the pty link $1 with the options that follow (stopped at
# cleanup), its output in $1.out and $1.err, and waits up to 10 s for the link to appear.
e2e_start_rxsim() {
  local link=$1; shift
  "$E2E_BIN/rxsim" --link "$link" "$@" >"$link.out" 2>"$link.err" &
  E2E_PIDS+=($!)
  local _
  for _ in $(seq 100); do [ -e "$link" ] && return 0; sleep 0.1; done
  e2e_fail "rxsim made no pty link: $(cat "$link.err")"
}

# Waits until a file exists and is not empty.
e2e_wait_file() {
  local path=$1 limit=${2:-10}
  local deadline=$((SECONDS + limit))
  while [ $SECONDS -le $deadline ]; do
    [ -s "$path" ] && return 0
    sleep 0.1
  done
  e2e_fail "timed out waiting for file $path"
}

e2e_pass() { E2E_OK=1; echo "PASS"; exit 0; }
