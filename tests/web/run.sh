#!/bin/sh
# Runs the page's tests in headless chromium (tests/web/*.test.mjs, node's
# test runner); skipped (exit 77), with a note, where chromium or the npm
# packages of tests/web/ (npm ci, by tools/install-deps.sh) are missing.
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v chromium >/dev/null 2>&1 && [ -z "${KESTREL_CHROMIUM:-}" ]; then
    echo "No chromium: the page's tests are left out"
    exit 77
fi
if [ ! -d "$here/node_modules/playwright-core" ]; then
    echo "No playwright-core in $here/node_modules (npm ci there): the page's tests are left out"
    exit 77
fi
exec node --test "$here"/*.test.mjs
