#!/usr/bin/env bash
# make package (cpack, DEB) gives one qx770-tools_VERSION_ARCH.deb that holds what make install
# installs, under /usr and never /usr/local (but qxd's defaults file, a conffile in /etc, and its
# unit naming /usr/bin/qxd); its control fields name the package, the version,
# a description, the maintainer, and the run-time libraries that dpkg-shlibdeps found
# (ncursesw, the C and C++ runtimes); its programs are stripped and answer --version; and
# lintian reports no error on it.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
release_init "$@"
needs dpkg-deb dpkg
needs dpkg-shlibdeps dpkg-dev
needs lintian lintian

if ! cpack --config "$BUILD/CPackConfig.cmake" -B "$WORK/out" >"$WORK/cpack.log" 2>&1; then
  fail "cpack: $(cat "$WORK/cpack.log")"
  release_finish
fi
arch=$(dpkg --print-architecture)
deb=$WORK/out/${PACKAGE}_${VERSION}_$arch.deb
check "no package $deb: $(ls "$WORK/out")" test -f "$deb"
[ -f "$deb" ] || release_finish

expected=()
for program in "${PROGRAMS[@]}"; do
  expected+=("usr/bin/$program" "usr/share/man/man1/$program.1.gz")
done
for doc in README.md sample.alm copyright changelog.gz qxd/web/screenshot.png; do
  expected+=("usr/share/doc/$PACKAGE/$doc")
done
for doc in "$QX_SOURCE_DIR"/docs/*.md; do
  expected+=("usr/share/doc/$PACKAGE/docs/${doc##*/}")
done
expected+=("usr/share/$PACKAGE/sample.alm" "usr/lib/systemd/system/qxd.service"
           "usr/lib/sysusers.d/qxd.conf" "etc/default/qxd")
expected+=("usr/lib/systemd/system/chrony.service.d/qx770.conf")
contents=$(dpkg-deb -c "$deb")
files=$(awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' <<<"$contents" | sort)
same_lines "files of the package" "$(printf '%s\n' "${expected[@]}" | sort)" "$files"
check "the package holds something outside /usr but qxd's defaults file" \
  test -z "$(awk '{ print $6 }' <<<"$contents" |
             grep -v -e '^\./usr/' -e '^\./$' -e '^\./etc/$' -e '^\./etc/default/$' \
                     -e '^\./etc/default/qxd$' || true)"
check "the package holds /usr/local" bash -c "! grep -q '/usr/local' <<<'$contents'"
check "the package's files are not root's" \
  test -z "$(awk '$2 != "root/root"' <<<"$contents")"

check "qxd's defaults file is no conffile" \
  test "$(dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles)" = /etc/default/qxd
unit=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/lib/systemd/system/qxd.service)
check "the packaged unit does not start /usr/bin/qxd" \
  grep -qx 'ExecStart=/usr/bin/qxd \$QXD_OPTIONS' <<<"$unit"
check "the packaged unit does not read /etc/default/qxd" \
  grep -qx 'EnvironmentFile=/etc/default/qxd' <<<"$unit"

field() { dpkg-deb -f "$deb" "$1"; }
check "Package: $(field Package)" test "$(field Package)" = "$PACKAGE"
check "Version: $(field Version)" test "$(field Version)" = "$VERSION"
check "Architecture: $(field Architecture)" test "$(field Architecture)" = "$arch"
check "Maintainer is missing" test -n "$(field Maintainer)"
check "Section is missing" test -n "$(field Section)"
depends=$(field Depends)
depends_names=$(tr ',' '\n' <<<"$depends" | sed -E 's/^ +//; s/[ (].*//')
for library in libc6 libncursesw6 libstdc++6; do
  check "Depends lacks $library: $depends" grep -Fxq "$library" <<<"$depends_names"
done
description=$(field Description)
check "the description has no summary line" test -n "$(head -1 <<<"$description")"
for program in "${PROGRAMS[@]}"; do
  check "the description does not name $program" grep -q "$program" <<<"$description"
done

dpkg-deb -x "$deb" "$WORK/root"
for program in "${PROGRAMS[@]}"; do
  binary=$WORK/root/usr/bin/$program
  check "packaged $program --version" \
    test "$("$binary" --version 2>&1 </dev/null)" = "$program ($PACKAGE) $VERSION"
  check "packaged $program is not stripped" bash -c "file -b '$binary' | grep -q ', stripped'"
done

# lintian ends with status 0 only when it checked the package and found no error.
status=0
lintian --fail-on error --tag-display-limit 0 "$deb" >"$WORK/lintian.log" 2>&1 || status=$?
cat "$WORK/lintian.log"
check "lintian found errors or could not check the package (status $status)" test "$status" = 0
check "lintian reports errors" bash -c "! grep -q '^E: ' '$WORK/lintian.log'"

release_finish
