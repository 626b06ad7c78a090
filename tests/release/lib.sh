# Shared helpers of the release tests: a scratch folder removed at the end (kept when the test
# fails), failures counted so that one run reports all of them, and the closing line.
#   source "$(dirname "$0")/lib.sh"; release_init "$@"   # sets BUILD, BIN, PROGRAMS, WORK
release_init() {
  BUILD=$(cd "${1:?build folder}" && pwd)
  shift
  PROGRAMS=("$@")
  BIN=$BUILD/bin
  VERSION=${QX_VERSION:?QX_VERSION}
  PACKAGE=${QX_PACKAGE:?QX_PACKAGE}
  [ ${#PROGRAMS[@]} -gt 0 ] || { echo "FAIL: no programs given" >&2; exit 1; }
  WORK=$(mktemp -d "${TMPDIR:-/tmp}/qx-release.XXXXXX")
  FAILS=0
  CHECKS=0
  trap release_cleanup EXIT
}

release_cleanup() {
  if [ "$FAILS" = 0 ]; then
    rm -rf "$WORK"
  else
    echo "release: failed; scratch folder kept at $WORK" >&2
  fi
}

# check DESCRIPTION COMMAND...: runs the command; a non-zero status is a failure.
check() {
  local what=$1; shift
  CHECKS=$((CHECKS + 1))
  if ! "$@"; then
    echo "FAIL: $what" >&2
    FAILS=$((FAILS + 1))
  fi
}

fail() {
  CHECKS=$((CHECKS + 1))
  echo "FAIL: $*" >&2
  FAILS=$((FAILS + 1))
}

# needs TOOL PACKAGE: a tool the test cannot do without.
needs() {
  command -v "$1" >/dev/null 2>&1 && return 0
  echo "FAIL: $1 is not installed (scripts/deps --test installs $2)" >&2
  FAILS=$((FAILS + 1))
  exit 1
}

# same_lines WHAT EXPECTED ACTUAL: two texts of lines, compared; the difference is shown.
same_lines() {
  CHECKS=$((CHECKS + 1))
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1 differ (- expected, + actual):" >&2
    diff <(printf '%s\n' "$2") <(printf '%s\n' "$3") | sed -n 's/^[<>]/&/p' |
      sed 's/^</-/;s/^>/+/' >&2 || true
    FAILS=$((FAILS + 1))
  fi
}

release_finish() {
  echo "$((CHECKS - FAILS)) passed, $FAILS failed"
  [ "$FAILS" = 0 ]
}
