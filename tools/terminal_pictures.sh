#!/usr/bin/env bash
# Pictures of the terminal display as a player sees it: the title, the menu,
# a SOLO game and a TEAM game, each played by zantil in an xterm with DejaVu
# Sans Mono under Xvfb and captured from the screen, set side by side.
#
#   tools/terminal_pictures.sh ZANTIL [OUTDIR]
#
# Writes OUTDIR/terminal_text.png (the default style in 80 x 24) and
# OUTDIR/terminal_glyphs.png (--terminal=glyphs in 160 x 48). Needs Xvfb,
# xterm, xwininfo and ImageMagick (apt-get install xvfb xterm x11-utils
# imagemagick fonts-dejavu-core). The screens come from the key scripts in
# docs/images/keys; the game runs in real time, so a picture shows the
# screen a moment after the script's last key.
set -euo pipefail
bin="$(realpath "$1")"
here="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath "${2:-$here/docs/images}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# shot NAME STYLE COLUMNS ROWS SIZE SEED SECONDS [KEYS]
shot() {
  local name=$1 style=$2 columns=$3 rows=$4 size=$5 seed=$6 seconds=$7 keys=${8:-}
  local dir="$work/$name-$style" display=":$((RANDOM % 400 + 200))"
  mkdir -p "$dir"
  local script=()
  [ -n "$keys" ] && script=(--keys="$here/docs/images/keys/$keys")
  Xvfb "$display" -screen 0 1920x1200x24 >/dev/null 2>&1 &
  local server=$!
  sleep 1
  DISPLAY="$display" xterm -bg black -fg grey -fa "DejaVu Sans Mono" -fs "$size" \
    -geometry "${columns}x${rows}+0+0" -bw 0 -b 0 -e "$bin" --display=terminal \
    --terminal="$style" --mute --seed="$seed" --date=12-18-2026 --dir="$dir" "${script[@]}" &
  local term=$!
  sleep "$seconds"
  local geometry
  geometry="$(DISPLAY="$display" xwininfo -root -tree |
    awk '/"xterm"/ { for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+\+/) {
           split($i, a, "+"); print a[1] "+0+0"; exit } }')"
  DISPLAY="$display" import -window root "$dir/root.png"
  kill "$term" 2>/dev/null || true
  sleep 0.3
  kill "$server" 2>/dev/null || true
  wait "$term" "$server" 2>/dev/null || true
  convert "$dir/root.png" -crop "$geometry" +repage "$work/$name-$style.png"
}

# Seconds: the script's last key at 70 frames a second, then a moment.
for style in text glyphs; do
  if [ "$style" = text ]; then size=12 columns=80 rows=24; else size=6 columns=160 rows=48; fi
  shot title "$style" $columns $rows $size 1 3 &
  shot menu "$style" $columns $rows $size 1 8 menu.keys &
  shot play "$style" $columns $rows $size 2 24 play.keys &
  shot team "$style" $columns $rows $size 3 15 play_team.keys &
  wait
  convert \( "$work/title-$style.png" "$work/menu-$style.png" +append \) \
    \( "$work/play-$style.png" "$work/team-$style.png" +append \) \
    -append "$out/terminal_$style.png"
  echo "wrote $out/terminal_$style.png"
done
