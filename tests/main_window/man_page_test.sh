#!/usr/bin/env bash
# The window's man page renders with man and names the command line's page.
# usage: man_page_test.sh PAGE
set -u
if ! command -v man >/dev/null; then
  echo "SKIP: man is not installed"
  exit 77
fi
rendered=$(MANWIDTH=80 man -l "$1" 2>&1)
echo "$rendered"
for part in "UCPARTICIPANTS(1)" "SYNOPSIS" "ucparticipants-cli(1)"; do
  if [[ $rendered != *"$part"* ]]; then
    echo "FAIL: the page does not show $part"
    exit 1
  fi
done
