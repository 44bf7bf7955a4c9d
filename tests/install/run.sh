#!/usr/bin/env bash
# Installs a build into a temporary prefix, as a packager or user does, and
# runs the installed program headless from another folder: it must find its
# font and title image from where it was installed, keep its files in the
# user's data folder, and name the folders it searched when its data is gone.
# The prefix must also hold the manual page, the menu entry, the AppStream
# metadata, the licence and the icons, and the entry and the metadata must
# pass their validators (desktop-file-utils and appstream, which
# scripts/deps.sh installs for the tests). A build with the window installs
# its module, which the program must find from the prefix, before and after
# the whole tree is moved elsewhere; the program itself must not link SDL2.
#
#   run.sh BUILD_DIR
set -euo pipefail
build="$(realpath "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$work/install.txt" || fail "cmake --install failed"
metainfo=share/metainfo/org.zantil.zantil.metainfo.xml
for f in bin/zantil share/zantil/ZANTIL.FNT share/zantil/ZANTIL.SCR share/man/man6/zantil.6 \
         share/applications/zantil.desktop "$metainfo" share/doc/zantil/LICENSE \
         share/doc/zantil/CHANGELOG.md; do
  [ -f "$prefix/$f" ] || fail "$f is not installed"
done
for size in 16 24 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/zantil.png"
  [ "$(head -c 4 "$icon" | tail -c 3)" = "PNG" ] || fail "no PNG icon of $size pixels"
done
for tool in desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/deps.sh installs it)"
done
desktop-file-validate "$prefix/share/applications/zantil.desktop" || fail "bad desktop entry"
appstreamcli validate --no-net --explain "$prefix/$metainfo" >"$work/appstream.txt" 2>&1 ||
  fail "bad AppStream metadata: $(cat "$work/appstream.txt")"
if command -v man >/dev/null && man --help 2>&1 | grep -q -- --warnings; then
  warnings="$(MANWIDTH=80 man --warnings -l "$prefix/share/man/man6/zantil.6" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "the manual page has warnings: $warnings"
fi

# Started from another folder, the title, then the tables, then Q quits.
mkdir "$work/elsewhere"
cd "$work/elsewhere"
printf '10 a\n20 b\n30 Q\n' >"$work/keys.txt"
env -u XDG_DATA_HOME HOME="$work/home" "$prefix/bin/zantil" --display=none \
    --keys="$work/keys.txt" --dump="$work/end.bin" >"$work/out.txt" 2>"$work/err.txt" ||
  fail "the installed program failed: $(cat "$work/err.txt")"
[ "$(stat -c %s "$work/end.bin")" = 4000 ] || fail "no screen at the end"
[ -f "$work/home/.local/share/zantil/ZANTIL.KEY" ] || fail "no key file in the data folder"
[ -f "$work/home/.local/share/zantil/ZANTIL.SCO" ] || fail "no score file in the data folder"
[ -z "$(ls -A "$work/elsewhere")" ] || fail "files left in the current folder: $(ls -A)"

# The window's module, found from where the program was installed; then the
# whole tree moved, as a relocatable package is.
if grep -q '^ZANTIL_WINDOW:BOOL=ON' "$build/CMakeCache.txt"; then
  module="$(cd "$prefix" && find . -name zantil-window.so -path '*/lib*/zantil/*')"
  [ -n "$module" ] || fail "the window module is not installed"
  if readelf -d "$prefix/bin/zantil" | grep NEEDED | grep -q SDL; then
    fail "the program links SDL2 itself"
  fi
  show_window() {  # show_window PREFIX: a few frames of the window, off screen
    env HOME="$work/home" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
      "$1/bin/zantil" --display=window --mute --frames=3 >"$work/out.txt" 2>"$work/err.txt" ||
      fail "the window from $1 failed: $(cat "$work/err.txt")"
  }
  show_window "$prefix"
  mv "$prefix" "$work/moved"
  show_window "$work/moved"
  mv "$work/moved" "$prefix"
fi

# Without its data it ends at once, naming the file and where it looked.
mv "$prefix/share/zantil" "$prefix/share/zantil.away"
status=0
env HOME="$work/home" "$prefix/bin/zantil" --display=none --frames=10 2>"$work/err.txt" || status=$?
[ "$status" = 1 ] || fail "a start without the font gave exit status $status"
grep -q "File not found: ZANTIL.FNT (looked in .*$prefix/share/zantil)" "$work/err.txt" ||
  fail "unclear report of the missing font: $(cat "$work/err.txt")"
echo "install test: the installed program starts from $prefix"
