#!/usr/bin/env bash
# How ucparticipants starts without a window to show: without a display (none named, or one named
# that cannot be reached) one line and status 1, no core dump; wrong arguments, a message and
# status 1 or 2.
# usage: start_up_test.sh UCPARTICIPANTS
set -u
program=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 1
export XDG_RUNTIME_DIR=$tmp
failures=0
expected_line="ucparticipants: no display to open the window on (DISPLAY and WAYLAND_DISPLAY name none that can be reached); ucparticipants-cli works without one"

# expect NAME STATUS STDERR-PATTERN ENV-AND-ARGUMENTS...
expect() {
  local name=$1 status=$2 pattern=$3
  shift 3
  env "$@" >"$tmp/out" 2>"$tmp/err"
  local got=$?
  if [[ $got != "$status" ]]; then
    echo "FAIL: $name: exit status $got, not $status"
    failures=$((failures + 1))
  fi
  if [[ -s $tmp/out ]]; then
    echo "FAIL: $name: wrote to standard output: $(cat "$tmp/out")"
    failures=$((failures + 1))
  fi
  if ! [[ $(cat "$tmp/err") == $pattern ]]; then
    echo "FAIL: $name: standard error was:"
    cat "$tmp/err"
    failures=$((failures + 1))
  fi
  if compgen -G "$tmp/core*" >/dev/null; then
    echo "FAIL: $name: left a core file"
    failures=$((failures + 1))
  fi
}

expect "no display named" 1 "$expected_line" \
  -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program"
expect "a display that cannot be reached" 1 "$expected_line" \
  -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=127.0.0.1:59 "$program"
expect "two models" 2 "*give one model file at most*" QT_QPA_PLATFORM=offscreen "$program" a b
expect "a model that is not there" 1 "*'gone.uml' is not a file*" \
  QT_QPA_PLATFORM=offscreen "$program" gone.uml
exit $((failures > 0))
