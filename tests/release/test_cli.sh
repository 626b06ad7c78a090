#!/usr/bin/env bash
# Every installed program answers --help and --version (status 0, on standard output) before it
# touches a terminal, a port or a file; its help fits 80 columns. It refuses an option it does
# not know with status 2 and two lines on standard error: the reason, then where the help is.
# cdu and datadisp take no other argument; rawconv takes its options anywhere. Each run has no
# terminal (stdin /dev/null, output to files), an empty working folder and serial ports that
# point into it: a program that set up its screen would write escape sequences or wait for keys
# (the timeout ends it), one that opened a file or a port would leave a trace in the folder.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
release_init "$@"

# run PROGRAM ARG...: sets STATUS, OUT, ERR and LEFT (what the run left in its folder).
run() {
  local program=$1; shift
  local dir=$WORK/cwd
  rm -rf "$dir"; mkdir "$dir"
  STATUS=0
  (cd "$dir" && env QX770_COM1="$dir/com1" QX770_COM2="$dir/com2" TERM=xterm-256color \
     timeout 10 "$BIN/$program" "$@" </dev/null >"$WORK/out" 2>"$WORK/err") || STATUS=$?
  OUT=$(cat "$WORK/out")
  ERR=$(cat "$WORK/err")
  LEFT=$(ls -A "$dir")
}

# refused PROGRAM WHAT WORD: the last run's stderr is "PROGRAM: ...WORD..." and "Try 'PROGRAM --help'."
refused() {
  check "$2: stderr is not the reason and where the help is: $ERR" \
    test "$(sed -n 2p <<<"$ERR")" = "Try '$1 --help'." -a "$(wc -l <<<"$ERR")" = 2
  check "$2: does not name '$3' first: $ERR" grep -q -- "^$1: .*$3" <<<"$ERR"
}

expect() {  # expect WHAT STATUS: the last run's status, that it left nothing and wrote no escape
  check "$1: status $STATUS, expected $2" test "$STATUS" = "$2"
  check "$1: left '$LEFT' in its working folder" test -z "$LEFT"
  check "$1: wrote terminal escapes" test "$(cat "$WORK/out" "$WORK/err" | tr -dc '\033' | wc -c)" = 0
}

for program in "${PROGRAMS[@]}"; do
  [ -x "$BIN/$program" ] || { fail "no $program in $BIN"; continue; }

  run "$program" --help
  expect "$program --help" 0
  help=$OUT
  check "$program --help: no Usage line" grep -q "^Usage: $program" <<<"$help"
  for part in Options Files Environment "Exit status"; do
    check "$program --help: says nothing of '$part'" grep -qi "^$part" <<<"$help"
  done
  check "$program --help: wrote to stderr: $ERR" test -z "$ERR"
  wide=$(awk 'length($0) > 80' <<<"$help")
  check "$program --help: lines wider than 80 columns: $wide" test -z "$wide"

  run "$program" -h
  expect "$program -h" 0
  check "$program -h: differs from --help" test "$OUT" = "$help"

  run "$program" --version
  expect "$program --version" 0
  check "$program --version: '$OUT'" test "$OUT" = "$program ($PACKAGE) $VERSION"
  check "$program --version: wrote to stderr: $ERR" test -z "$ERR"

  run "$program" --no-such-option
  expect "$program --no-such-option" 2
  check "$program --no-such-option: wrote to stdout" test -z "$OUT"
  refused "$program" "$program --no-such-option" --no-such-option
done

# The programs that take no argument refuse any; rawconv refuses options only.
for program in cdu datadisp; do
  for arg in COM2 -x "--help extra"; do
    # shellcheck disable=SC2086 # "--help extra" is two arguments
    run "$program" $arg
    expect "$program $arg" 2
    check "$program $arg: wrote to stdout" test -z "$OUT"
    refused "$program" "$program $arg" "${arg##* }"
  done
done

run rawconv NOLOG -x
expect "rawconv NOLOG -x" 2
refused rawconv "rawconv NOLOG -x" "'-x'"
run rawconv NOLOG --version
expect "rawconv NOLOG --version (options anywhere)" 0
check "rawconv NOLOG --version: '$OUT'" test "$OUT" = "rawconv ($PACKAGE) $VERSION"

release_finish
