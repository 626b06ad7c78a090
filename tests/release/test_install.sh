#!/usr/bin/env bash
# make install into a scratch DESTDIR puts every program into bin/, its man page into
# share/man/man1/ (where man finds it by name), README and its picture, the sample almanac, the
# copyright file and the changelog into share/doc/qx770-tools/ with docs/*.md below it (every
# file or picture the README points at), the almanac rxsim reads into share/qx770-tools/, qxd's
# service (its unit, naming the installed program and defaults file, and its sysusers.d entry
# under lib/, its defaults file under etc/default/, nothing enabled), and nothing else; each
# installed program answers --version. Another PREFIX moves all of it.
# make uninstall then removes every file again, and the package's own folders.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
release_init "$@"
needs man man-db

expected_files() {  # expected_files PREFIX: the files an install into PREFIX writes
  local prefix=${1#/} program
  for program in "${PROGRAMS[@]}"; do
    echo "$prefix/bin/$program"
    echo "$prefix/share/man/man1/$program.1.gz"
  done
  for doc in README.md sample.alm copyright changelog.gz qxd/web/screenshot.png; do
    echo "$prefix/share/doc/$PACKAGE/$doc"
  done
  for doc in "$QX_SOURCE_DIR"/docs/*.md; do
    echo "$prefix/share/doc/$PACKAGE/docs/${doc##*/}"
  done
  echo "$prefix/share/$PACKAGE/sample.alm"
  echo "$prefix/lib/systemd/system/qxd.service"
  echo "$prefix/lib/sysusers.d/qxd.conf"
  if [ "$prefix" = usr ]; then echo "etc/default/qxd"; else echo "$prefix/etc/default/qxd"; fi
  echo "$prefix/lib/systemd/system/chrony.service.d/qx770.conf"
}

files_in() { (cd "$1" && find . ! -type d | sed 's|^\./||' | sort); }

for prefix in /usr/local /opt/qx770; do
  dest=$WORK/dest${prefix//\//-}
  mkdir -p "$dest"
  if ! DESTDIR=$dest cmake --install "$BUILD" --prefix "$prefix" >"$WORK/install.log" 2>&1; then
    fail "cmake --install --prefix $prefix: $(cat "$WORK/install.log")"
    continue
  fi
  same_lines "files installed into $prefix" "$(expected_files "$prefix" | sort)" "$(files_in "$dest")"

  for program in "${PROGRAMS[@]}"; do
    installed=$dest$prefix/bin/$program
    check "$installed is not executable" test -x "$installed"
    check "installed $program --version" \
      test "$("$installed" --version 2>&1 </dev/null)" = "$program ($PACKAGE) $VERSION"
    check "man finds no $program page under $dest$prefix/share/man" \
      test "$(man -M "$dest$prefix/share/man" -w "$program" 2>&1)" = \
           "$dest$prefix/share/man/man1/$program.1.gz"
    warnings=$(LC_ALL=C.UTF-8 man --warnings -l "$dest$prefix/share/man/man1/$program.1.gz" \
                 2>&1 >/dev/null || true)
    check "man --warnings on the installed $program.1.gz: $warnings" test -z "$warnings"
  done
  unit=$dest$prefix/lib/systemd/system/qxd.service
  check "the installed unit does not start $prefix/bin/qxd" \
    grep -qx "ExecStart=$prefix/bin/qxd \\\$QXD_OPTIONS" "$unit"
  check "the installed unit does not read $prefix/etc/default/qxd" \
    grep -qx "EnvironmentFile=$prefix/etc/default/qxd" "$unit"
  check "the installed unit names no user" grep -qx 'User=qxd' "$unit"
  doc_dir=$dest$prefix/share/doc/$PACKAGE
  for named in $(grep -o -E '(\]\(|`)docs/[A-Za-z0-9_.-]+|\]\([^)]+\.(png|svg|jpg)\)' "$doc_dir/README.md" |
                 sed -E 's/^(\]\(|`)//; s/\)$//' | sort -u); do
    check "the installed README points at $named, which is not installed" test -e "$doc_dir/$named"
  done
  check "the installed sample almanac differs from the source's" \
    cmp -s "$dest$prefix/share/$PACKAGE/sample.alm" "$QX_SOURCE_DIR/tests/data/sample.alm"

  # Something of the user's beside ours stays; everything of ours goes.
  touch "$dest$prefix/bin/mine"
  if ! DESTDIR=$dest PREFIX=$prefix cmake --build "$BUILD" --target uninstall \
       >"$WORK/uninstall.log" 2>&1; then
    fail "uninstall from $prefix: $(cat "$WORK/uninstall.log")"
    continue
  fi
  same_lines "files left after uninstall from $prefix" "${prefix#/}/bin/mine" "$(files_in "$dest")"
  check "share/doc/$PACKAGE is left after uninstall" test ! -e "$dest$prefix/share/doc/$PACKAGE"
  check "share/$PACKAGE is left after uninstall" test ! -e "$dest$prefix/share/$PACKAGE"
  check "bin/ was removed with the user's file" test -d "$dest$prefix/bin"
  check "a second uninstall from $prefix is not refused" \
    bash -c "! DESTDIR='$dest' PREFIX='$prefix' cmake --build '$BUILD' --target uninstall \
               >/dev/null 2>&1"
done

release_finish
