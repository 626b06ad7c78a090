#!/usr/bin/env bash
# make test's runner with stand-ins for cmake, ctest and the fuzz smoke run: every layer runs
# even after one fails; the build noise and the passing tests' lines stay out of sight, the
# failing layer's own output is shown; the summary block names each layer with its count, time
# and verdict, and its last line is "N passed, N failed"; the status says whether any failed.
set -euo pipefail
root=${1:?source folder}
work=$(mktemp -d "${TMPDIR:-/tmp}/qx-run-tests.XXXXXX")
trap 'rm -rf "$work"' EXIT
fails=0
fail() { echo "FAIL: $*" >&2; fails=$((fails + 1)); }

mkdir "$work/bin"
cat >"$work/bin/cmake" <<'FAKE'
#!/usr/bin/env bash
echo "[ 50%] Building CXX object noise.cpp.o"
exit 0
FAKE
# The unit layer passes two tests, e2e three, the sanitizer build fails one of three unless
# ASAN_PASSES is set.
cat >"$work/bin/ctest" <<'FAKE'
#!/usr/bin/env bash
args="$*"
case "$args" in
  *build-asan*)
    if [ -n "${ASAN_PASSES:-}" ]; then
      echo "100% tests passed, 0 tests failed out of 3"; exit 0
    fi
    echo "      Start 1: ok"
    echo "1/3 Test #1: ok ...............   Passed    0.01 sec"
    echo "2/3 Test #2: bad ..............***Failed    0.02 sec"
    echo "BOOM in the sanitizer test"
    echo "67% tests passed, 1 tests failed out of 3"
    exit 8 ;;
  *"-L e2e"*)
    echo "100% tests passed, 0 tests failed out of 3"; exit 0 ;;
  *)
    echo "      Start 1: unit_one"
    echo "1/2 Test #1: unit_one .........   Passed    0.01 sec"
    echo "100% tests passed, 0 tests failed out of 2"; exit 0 ;;
esac
FAKE
cat >"$work/bin/fuzz-smoke" <<'FAKE'
#!/usr/bin/env bash
echo "fuzz-smoke: fuzz_a for 15s (1 seed folder)"
echo "fuzz-smoke: 4 targets run, 0 failed"
FAKE
chmod +x "$work/bin/"*

run() {  # run [ENV=VALUE ...]: sets STATUS and OUT
  STATUS=0
  OUT=$(cd "$work" && env PATH="$work/bin:$PATH" BUILD="$work/build" JOBS=2 \
          FUZZ_SMOKE="$work/bin/fuzz-smoke" "$@" bash "$root/scripts/run-tests" 2>&1) || STATUS=$?
}

run
[ "$STATUS" -ne 0 ] || fail "a failed layer gave status 0"
[ "$(tail -n 1 <<<"$OUT")" = "11 passed, 1 failed" ] || fail "last line: $(tail -n 1 <<<"$OUT")"
summary=$(sed -n '/^make test summary/,$p' <<<"$OUT")
for row in 'unit and program +2 tests +[0-9]+ s +all passed' \
           'end to end +3 tests +[0-9]+ s +all passed' \
           'sanitizers +3 tests +[0-9]+ s +1 failed' \
           'fuzz smoke +4 targets +[0-9]+ s +all passed'; do
  grep -q -E "^  $row\$" <<<"$summary" || fail "no summary row /$row/ in: $summary"
done
grep -q 'BOOM in the sanitizer test' <<<"$OUT" || fail "the failing layer's output is not shown"
grep -q 'Test #2: bad' <<<"$OUT" || fail "the failing test's line is not shown"
grep -q 'Test #1: ok' <<<"$OUT" && fail "a passing test's line is shown"
grep -q 'unit_one' <<<"$OUT" && fail "a passing layer's output is shown"
grep -q 'Building CXX' <<<"$OUT" && fail "the build noise is shown"
[ -s "$work/build/test-logs/unit.log" ] || fail "the unit layer's log is not kept"

run ASAN_PASSES=1
[ "$STATUS" -eq 0 ] || fail "every layer passed, yet status $STATUS"
[ "$(tail -n 1 <<<"$OUT")" = "12 passed, 0 failed" ] || fail "last line: $(tail -n 1 <<<"$OUT")"

# A build that fails is its layer's failure, with the compiler's words, and the rest still run.
cat >"$work/bin/cmake" <<'FAKE'
#!/usr/bin/env bash
case "$*" in *--build*build-fuzz*) echo "error: fuzz target does not compile"; exit 2 ;; esac
exit 0
FAKE
run ASAN_PASSES=1
[ "$STATUS" -ne 0 ] || fail "a failed build gave status 0"
grep -q 'error: fuzz target does not compile' <<<"$OUT" || fail "the build's error is not shown"
grep -q -E '^  fuzz smoke .*1 failed$' <<<"$OUT" || fail "the failed build is not the layer's failure"
[ "$(tail -n 1 <<<"$OUT")" = "8 passed, 1 failed" ] || fail "last line: $(tail -n 1 <<<"$OUT")"

[ "$fails" -eq 0 ] || exit 1
echo PASS
