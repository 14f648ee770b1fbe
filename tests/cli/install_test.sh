#!/usr/bin/env bash
# The command line's install: the program, its man page and its bash completion, where man and
# bash-completion look for them. Installed into a temporary prefix, removed again.
# usage: install_test.sh BUILD_DIR
set -u
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
if ! cmake --install "$build" --component cli --prefix "$prefix" >/dev/null; then
  echo "FAIL: cmake --install --component cli failed"
  exit 1
fi
failures=0
for file in bin/ucparticipants-cli share/man/man1/ucparticipants-cli.1 \
  share/bash-completion/completions/ucparticipants-cli; do
  if [[ ! -s $prefix/$file ]]; then
    echo "FAIL: $file is not installed"
    failures=$((failures + 1))
  fi
done
# The installed page and script are what the installed program makes.
if ! cmp -s <("$prefix/bin/ucparticipants-cli" --man) "$prefix/share/man/man1/ucparticipants-cli.1"; then
  echo "FAIL: the installed man page is not the program's"
  failures=$((failures + 1))
fi
if ! cmp -s <("$prefix/bin/ucparticipants-cli" --bash-completion) \
  "$prefix/share/bash-completion/completions/ucparticipants-cli"; then
  echo "FAIL: the installed completion script is not the program's"
  failures=$((failures + 1))
fi
exit $((failures > 0))
