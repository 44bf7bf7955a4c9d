#!/usr/bin/env bash
# Installs what every documented build of ZANTIL needs on Debian (GCC and
# Clang, the window, the tests and the benchmarks), when it is missing; then,
# when it can, what the browser build and its test need (emscripten,
# node-acorn, chromium and the test's npm packages). Without those the web
# test is skipped, and says so. With --measure it installs, instead of the
# browser's tools, what scripts/measure-idle.sh needs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

# Installs the Debian packages named that are not installed yet.
install_packages() {
  local missing=()
  for p in "$@"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  elif command -v sudo >/dev/null 2>&1; then
    sudo apt-get update -qq
    sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  else
    echo "zantil: these packages are missing: ${missing[*]}" >&2
    echo "zantil: install them as root with: apt-get install ${missing[*]}" >&2
    return 1
  fi
}

install_packages cmake g++ clang make pkg-config python3 libsdl2-dev libpng-dev libgtest-dev \
  libgmock-dev libbenchmark-dev libboost-dev
# libFuzzer, for the fuzz targets.
install_packages libclang-rt-14-dev
if [ "${1:-}" = "--measure" ]; then
  install_packages xvfb xauth tmux
  exit 0
fi

# The browser build and its test. A node that came with its own npm (from
# outside Debian) keeps it; Debian's node needs Debian's npm.
web=(emscripten node-acorn chromium)
command -v node >/dev/null 2>&1 || web+=(nodejs)
command -v npm >/dev/null 2>&1 || web+=(npm)
if ! install_packages "${web[@]}" >/dev/null; then
  echo "zantil: the web build's tools could not be installed; its test will be skipped" >&2
  exit 0
fi
if [ ! -d "$root/tests/web/node_modules/puppeteer-core" ]; then
  (cd "$root/tests/web" && npm ci --no-audit --no-fund --loglevel=error) ||
    echo "zantil: the web test's npm packages could not be installed; it will be skipped" >&2
fi
exit 0
