#!/usr/bin/env bash
# Installs what building ZANTIL needs on Debian, when it is missing; with
# --measure also what the benchmarks (bench/README.md) and
# scripts/measure-idle.sh need.
set -euo pipefail
packages=(cmake g++ make pkg-config python3 libsdl2-dev libpng-dev libgtest-dev libgmock-dev)
if [ "${1:-}" = "--measure" ]; then
  packages+=(libbenchmark-dev xvfb xauth tmux)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
elif command -v sudo >/dev/null 2>&1; then
  sudo apt-get update -qq
  sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
else
  echo "zantil: these packages are missing: ${missing[*]}" >&2
  echo "zantil: install them as root with: apt-get install ${missing[*]}" >&2
  exit 1
fi
