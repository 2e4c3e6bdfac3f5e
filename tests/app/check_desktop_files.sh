#!/usr/bin/env bash
# Checks the desktop entry, the AppStream metainfo and the MIME type of the
# project files with the desktop's own tools, then installs the build into a
# scratch prefix and checks that everything a desktop needs lands in place.
# Exit 77 (skipped) when none of the checkers is installed.
# Usage: check_desktop_files.sh SOURCE_DIR BUILD_DIR WORK_DIR
set -uo pipefail
src="$1" build="$2" work="$3"
desk="$src/data/desktop"
id=com.quorval.varnoti
fails=0 checked=0
fail() { echo "FAIL: $*" >&2; fails=$((fails + 1)); }

if command -v desktop-file-validate >/dev/null; then
  checked=$((checked + 1))
  out="$(desktop-file-validate "$desk/$id.desktop" 2>&1)" || fail "desktop-file-validate: $out"
  # Hints count too: the entry is to be clean.
  [ -z "$out" ] || fail "desktop-file-validate printed: $out"
fi
if command -v appstreamcli >/dev/null; then
  checked=$((checked + 1))
  appstreamcli validate --no-net --pedantic "$desk/$id.metainfo.xml" >"$work.as.log" 2>&1 ||
    fail "appstreamcli: $(cat "$work.as.log")"
  # Clean means no remark at all, pedantic ones included ("successful: pedantic: 1" otherwise).
  grep -q 'Validation was successful\.$' "$work.as.log" || fail "appstreamcli has remarks: $(cat "$work.as.log")"
fi

rm -rf "$work"
mkdir -p "$work"
if command -v update-mime-database >/dev/null; then
  checked=$((checked + 1))
  mkdir -p "$work/mime/packages"
  cp "$desk/$id.mime.xml" "$work/mime/packages/$id.xml"
  update-mime-database "$work/mime" >"$work/mime.log" 2>&1 || fail "update-mime-database: $(cat "$work/mime.log")"
  grep -q 'application/x-varnoti-project' "$work/mime/globs2" 2>/dev/null &&
    grep -q '\*\.vtda' "$work/mime/globs2" || fail "*.vtda is not registered as application/x-varnoti-project"
fi
[ "$checked" -gt 0 ] || { echo "no desktop checkers installed (desktop-file-utils, appstream, shared-mime-info)"; exit 77; }

# The install: every file a desktop looks for, under the prefix.
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || fail "cmake --install: $(tail -5 "$work/install.log")"
for f in bin/varnoti \
         share/applications/$id.desktop \
         share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/scalable/apps/$id.svg \
         share/icons/hicolor/scalable/mimetypes/application-x-varnoti-project.svg \
         share/mime/packages/$id.xml \
         share/varnoti/Media/Effects.dat \
         share/varnoti/Media/Sample.jpg \
         share/varnoti/Skin/Charm.qss; do
  [ -s "$prefix/$f" ] || fail "not installed: $f"
done
# The entry names the installed icon and the MIME type the XML declares.
grep -qx "Icon=$id" "$prefix/share/applications/$id.desktop" || fail "the entry's icon is not $id"
grep -q '^MimeType=.*application/x-varnoti-project;' "$prefix/share/applications/$id.desktop" ||
  fail "the entry does not open project files"
# The installed program starts and answers without a display.
env -u DISPLAY -u WAYLAND_DISPLAY ASAN_OPTIONS=detect_leaks=0 "$prefix/bin/varnoti" --version | grep -q '^Varnoti ' ||
  fail "the installed program does not answer --version"

[ "$fails" -eq 0 ] && echo "desktop files: $checked checkers clean; install complete"
exit $((fails > 0))
