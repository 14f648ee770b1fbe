#!/usr/bin/env bash
# The Mermaid output of every example and fixture parses with the mermaid package from the npm
# registry, installed once under the build directory. Skips (77) where it cannot be installed.
# mermaid_check.sh CLI WORK_DIR MODEL...
set -uo pipefail
cli=$1 work=$2
shift 2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "skipped: node and npm are not installed, so the mermaid package cannot be run"
  exit 77
fi
mkdir -p "$work"
if [[ ! -f $work/node_modules/mermaid/package.json || ! -f $work/node_modules/jsdom/package.json ]]; then
  if ! timeout 600 npm install --prefix "$work" --no-audit --no-fund --no-save mermaid@11 jsdom@29 \
      >"$work/npm-install.log" 2>&1; then
    echo "skipped: npm could not install mermaid and jsdom (see $work/npm-install.log)"
    tail -3 "$work/npm-install.log"
    exit 77
  fi
fi
cp "$here/mermaid_parse.mjs" "$work/"
outputs=()
for model in "$@"; do
  out="$work/$(basename "$model").md"
  if ! "$cli" report --all --format mermaid --output "$out" "$model"; then
    echo "FAILED: report --format mermaid of $model"
    exit 1
  fi
  outputs+=("$out")
done
node "$work/mermaid_parse.mjs" "${outputs[@]}"
