#!/usr/bin/env bash
# Builds the browser version and tests it in the installed Chromium against
# the headless build in build/ (which must be built). Skips, saying why,
# when a tool is missing; scripts/deps.sh installs them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
missing=()
command -v emcc >/dev/null 2>&1 || missing+=(emcc)
[ -x /usr/bin/chromium ] || missing+=(chromium)
command -v node >/dev/null 2>&1 || missing+=(node)
[ -d "$root/tests/web/node_modules/puppeteer-core" ] || missing+=("puppeteer-core (npm ci in tests/web)")
if [ ${#missing[@]} -gt 0 ]; then
  echo "web: skipped the browser build and its test; missing: ${missing[*]}"
  exit 0
fi
site="$root/build-web/site"
"$root/scripts/build-web.sh" "$site" >/dev/null
ZANTIL_SITE="$site" ZANTIL_BIN="$root/build/bin/zantil" \
  node --test "$root/tests/web/browser.test.mjs"
