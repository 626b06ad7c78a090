#!/usr/bin/env bash
# rawplot in a real terminal on a log of two weeks at 1 Hz from rxsim (175 MB): while it reads,
# the progress line shows on the terminal; at the end it is wiped, the shell's next line follows
# on a clean screen and the picture is there. With standard error not a terminal nothing extra
# is written.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init "$1"

e2e_need rawplot rxsim
"$E2E_BIN/rxsim" --write-log "$E2E_WORK/fortnight.log" --epochs 1209600 \
  --time 2026-03-01T00:00:00Z >/dev/null 2>&1 || e2e_fail "rxsim could not write the log"

e2e_start sh env PS1='$ ' TERM=xterm-256color sh
e2e_wait_for sh '^\$'
e2e_keys sh -l "clear; '$E2E_BIN/rawplot' fortnight.log; echo \"status=\$?\""
e2e_keys sh Enter
e2e_wait_for sh 'rawplot: reading the log, [0-9]+%' 30
e2e_wait_for sh '^status=0$' 60
e2e_capture sh | grep -q 'rawplot:' && e2e_fail "the progress line was left on the screen"
[ -s "$E2E_WORK/fortnight.png" ] || e2e_fail "no fortnight.png"

e2e_keys sh -l "clear; '$E2E_BIN/rawplot' fortnight.log -o quiet.png 2>quiet.err; echo \"status=\$?\""
e2e_keys sh Enter
e2e_wait_for sh '^status=0$' 60
[ -s "$E2E_WORK/quiet.err" ] && e2e_fail "progress written to a file: $(head -c 200 "$E2E_WORK/quiet.err")"
[ -s "$E2E_WORK/quiet.png" ] || e2e_fail "no quiet.png"
e2e_pass
