#!/usr/bin/env bash
# Installs, from Debian, what is missing for one use of ZANTIL:
#
#   scripts/deps.sh --play      building and running the game (./play)
#   scripts/deps.sh --web       that, and building the browser page
#   scripts/deps.sh --measure   that, the tests' tools, and what
#                               scripts/measure-idle.sh needs
#   scripts/deps.sh             everything ./run-tests uses: the game, Clang
#                               and libFuzzer, the test and benchmark
#                               libraries, the install test's validators,
#                               then, when it can, the browser build and its
#                               test (emscripten, chromium, npm packages);
#                               without those the web test is skipped
#
# The game's own packages come without their recommendations, which it does
# not need; the tools keep theirs. Inside a git checkout the default level and
# --measure also make git use the repository's own hooks (scripts/git-hooks),
# unless another hooks folder is set already.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
level="${1:-}"
case "$level" in
  "" | --play | --web | --measure) ;;
  *) echo "usage: scripts/deps.sh [--play|--web|--measure]" >&2; exit 2 ;;
esac

# What building and running the game needs.
# (libboost-dev: Boost.Beast and Boost.Asio, header-only, for network play.)
play_packages=(cmake make g++ libsdl2-dev libpng-dev libboost-dev)
# What the tests, the sanitizer build and the benchmarks add (libFuzzer below).
test_packages=(clang python3 libgtest-dev libgmock-dev libbenchmark-dev desktop-file-utils
  appstream)

updated=0
# Installs the Debian packages named that are not installed yet; the options
# before "--" go to apt-get.
install_packages() {
  local apt_options=()
  while [ "$1" != "--" ]; do apt_options+=("$1"); shift; done
  shift
  local missing=()
  for p in "$@"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "zantil: these packages are missing: ${missing[*]}" >&2
      echo "zantil: install them as root with: apt-get install ${missing[*]}" >&2
      return 1
    fi
    sudo=(sudo)
  fi
  if [ "$updated" -eq 0 ]; then
    "${sudo[@]}" apt-get update -qq
    updated=1
  fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${apt_options[@]}" \
    "${missing[@]}"
}

# libFuzzer comes with the compiler runtime of the installed Clang's version:
# libclang-rt-N-dev (libfuzzer-N-dev in older releases).
fuzzer_package() {
  local major
  major="$(clang --version | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | head -n 1)"
  [ -n "$major" ] || { echo "zantil: cannot tell the version of clang" >&2; return 1; }
  for p in "libclang-rt-$major-dev" "libfuzzer-$major-dev"; do
    if apt-cache show "$p" >/dev/null 2>&1; then
      echo "$p"
      return 0
    fi
  done
  echo "zantil: no libFuzzer package for clang $major" >&2
  return 1
}

install_packages --no-install-recommends -- "${play_packages[@]}"
[ "$level" = --play ] && exit 0

# The browser page: emscripten, and node-acorn for its JavaScript.
web_build=(emscripten node-acorn)
if [ "$level" = --web ]; then
  install_packages -- "${web_build[@]}"
  exit 0
fi

if command -v git >/dev/null 2>&1 && git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
  hooks="$(git -C "$root" config core.hooksPath || true)"
  if [ -z "$hooks" ]; then
    git -C "$root" config core.hooksPath scripts/git-hooks
  elif [ "$hooks" != scripts/git-hooks ]; then
    echo "zantil: git keeps its hooks in $hooks; scripts/git-hooks is left unused" >&2
  fi
fi

install_packages -- "${test_packages[@]}"
install_packages -- "$(fuzzer_package)"
if [ "$level" = --measure ]; then
  install_packages -- xvfb xauth tmux
  exit 0
fi

# The browser build and its test. A node that came with its own npm (from
# outside Debian) keeps it; Debian's node needs Debian's npm.
web=("${web_build[@]}" chromium)
command -v node >/dev/null 2>&1 || web+=(nodejs)
command -v npm >/dev/null 2>&1 || web+=(npm)
if ! install_packages -- "${web[@]}" >/dev/null; then
  echo "zantil: the web build's tools could not be installed; its test will be skipped" >&2
  exit 0
fi
if [ ! -d "$root/tests/web/node_modules/puppeteer-core" ]; then
  (cd "$root/tests/web" && npm ci --no-audit --no-fund --loglevel=error) ||
    echo "zantil: the web test's npm packages could not be installed; it will be skipped" >&2
fi
exit 0
