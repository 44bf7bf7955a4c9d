#!/usr/bin/env bash
# Builds the browser version of ZANTIL into a folder of static files:
#   scripts/build-web.sh [OUTPUT]      (default: build-web/site)
# OUTPUT then holds index.html, zantil.js, zantil.wasm, ZANTIL.FNT,
# ZANTIL.SCR, the page's icon zantil.png, the web app manifest with its icons
# and the service worker (sw.js, which names its cache by a digest of the
# other files, so that a new build replaces what an old one left); serve it
# with any static web server. Needs Debian's emscripten and node-acorn
# (scripts/deps.sh --web installs them); the font, the title image and the
# page's icon come from the native build in build/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build-web/site}"
jobs="$(nproc)"
if ! command -v emcc >/dev/null 2>&1; then
  echo "build-web: emcc is missing; install it with: scripts/deps.sh --web" >&2
  exit 1
fi
# emcc's optimiser loads acorn, which Debian keeps outside node's own path.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j"$jobs" --target zantil_assets zantil_icon_files
# Optimised for size: the page is a download, and the game needs little CPU.
emcmake cmake -S "$root" -B "$root/build-web/cmake" -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DZANTIL_WERROR=ON >/dev/null
cmake --build "$root/build-web/cmake" -j"$jobs" --target zantil

mkdir -p "$out"
bin="$root/build-web/cmake/bin"
cp "$bin/index.html" "$bin/zantil.js" "$bin/zantil.wasm" "$out/"
cp "$root/build/bin/ZANTIL.FNT" "$root/build/bin/ZANTIL.SCR" "$out/"
cp "$root/build/icons/zantil-32.png" "$out/zantil.png"
web="$root/src/hosts/web"
cp "$web/manifest.webmanifest" "$out/"
python3 "$web/make_icons.py" "$out"
version="$(cd "$out" && cat index.html zantil.js zantil.wasm ZANTIL.FNT ZANTIL.SCR \
  zantil.png manifest.webmanifest icon-192.png icon-512.png | sha256sum | cut -c1-16)"
sed "s/@VERSION@/$version/" "$web/sw.js" >"$out/sw.js"
echo "build-web: the page is in $out"
