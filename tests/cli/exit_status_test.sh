#!/usr/bin/env bash
# The command line's exit statuses: 0 success, 1 model or label error, 2 usage error.
# usage: exit_status_test.sh CLI FIXTURE
cli=$1
model=$2
failures=0
expect() {
  local want=$1
  shift
  "$cli" "$@" >/dev/null 2>&1
  local got=$?
  if [[ $got != "$want" ]]; then
    echo "FAIL: ucparticipants-cli $* exited $got, expected $want"
    failures=$((failures + 1))
  fi
}
expect 2
expect 2 frobnicate
expect 2 list
expect 2 list "$model" --no-such-option
expect 2 report "$model"
expect 2 report --all "$model" "Withdraw Cash (ATM::Withdraw Cash)"
expect 0 --help
expect 0 report --help
expect 0 --version
expect 0 list "$model"
expect 0 report --all "$model"
expect 2 report --all --raw --format json "$model"
expect 2 report --all --format yaml "$model"
expect 2 loose-ends --format csv "$model"
expect 2 callers "$model"
expect 2 convert "$model"
expect 0 report --all --format markdown "$model"
expect 0 loose-ends "$model"
expect 0 callers "$model" op-dispense
expect 1 list /no/such/file.cvm
expect 1 report "$model" "no such label"
expect 1 callers "$model" no-such-operation
expect 1 report --all --output /no/such/dir/report.txt "$model"
exit $((failures > 0))
