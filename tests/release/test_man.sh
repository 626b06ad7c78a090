#!/usr/bin/env bash
# Every installed program has a man page that man renders without a warning (in the C locale
# and in UTF-8), with the sections a user looks for, the release in its footer, and exactly the
# options that the program's --help prints: each option --help lists stands in the page's
# OPTIONS section, and each one the page lists there is in --help.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
release_init "$@"
needs man man-db

# The option names that begin the lines of a listing ("  -h, --help  text", "  --lat DEG  text"
# in --help; "       --lat DEG" in a rendered OPTIONS section), sorted.
option_names() {
  sed -E 's/^ +//' | tr ',' ' ' |
    awk '{ for (i = 1; i <= NF; i++) { if ($i ~ /^-/) print $i; else break } }' | sort -u
}

render() {  # render LOCALE PAGE: the page as text, 80 columns
  LC_ALL=$1 MANWIDTH=80 MAN_KEEP_FORMATTING= man -l "$2" 2>/dev/null
}

for program in "${PROGRAMS[@]}"; do
  page=$BUILD/man/$program.1
  [ -f "$page" ] || { fail "no man page $page"; continue; }
  check "$page.gz is not the page gzipped" cmp -s "$page" <(gzip -dc "$page.gz")

  for locale in C C.UTF-8; do
    warnings=$(LC_ALL=$locale MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null || true)
    check "man --warnings -l $page ($locale): $warnings" test -z "$warnings"
  done

  text=$(render C "$page")
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT FILES "EXIT STATUS" EXAMPLES \
                 "SEE ALSO"; do
    check "$program(1): no $section section" grep -qx "$section" <<<"$text"
  done
  check "$program(1): NAME does not name $program" grep -qE "^ +$program - " <<<"$text"
  check "$program(1): the footer lacks '$PACKAGE $VERSION'" grep -q "$PACKAGE $VERSION" <<<"$text"

  in_page=$(awk '/^OPTIONS$/ { on = 1; next } /^[A-Z]/ { on = 0 } on && /^       -/' <<<"$text" |
              option_names)
  in_help=$("$BIN/$program" --help </dev/null 2>/dev/null | grep -E '^ {1,4}-' | option_names || true)
  check "$program(1): the OPTIONS section lists no option" test -n "$in_page"
  same_lines "options of $program --help and $program(1)" "$in_help" "$in_page"
done

release_finish
