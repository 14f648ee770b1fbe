#!/usr/bin/env bash
# Checks that every C++ file of the repository is formatted by the project's .clang-format, with
# the clang-format version pinned in scripts/setup.sh; prints the files that are not and fails.
#   scripts/check-format.sh          check (CI runs this)
#   scripts/check-format.sh --fix    format them in place
set -euo pipefail
UCP_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$UCP_ROOT/scripts/setup.sh"
UCP_PACKAGES=("$UCP_CLANG_FORMAT_PACKAGE")
ucp_install_packages
cd "$UCP_ROOT"
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [[ ${1:-} == --fix ]]; then
  "$UCP_CLANG_FORMAT" -i "${files[@]}"
  exit 0
fi
echo "== formatting ($("$UCP_CLANG_FORMAT" --version | head -n 1))"
if ! "$UCP_CLANG_FORMAT" --dry-run -Werror "${files[@]}"; then
  echo "Some files are not formatted; run scripts/check-format.sh --fix" >&2
  exit 1
fi
echo "all ${#files[@]} files are formatted"
