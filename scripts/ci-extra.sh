#!/usr/bin/env bash
# The robustness half of CI, run after ./test: the whole test suite built with ASan and UBSan
# (build-asan/), then each libFuzzer target (build-fuzz/) for a short fixed time. Any sanitizer
# report, failing test or fuzzer finding fails the run.
#   scripts/ci-extra.sh [asan|fuzz]...   (default: both)
#   UCP_FUZZ_SECONDS=60                  seconds per fuzz target
set -euo pipefail
UCP_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$UCP_ROOT/scripts/setup.sh"
# clang and its runtimes bring libFuzzer and the sanitizers; llvm symbolizes their reports.
UCP_PACKAGES+=(clang libclang-rt-14-dev llvm)
ucp_install_packages

JOBS=$(nproc)
FUZZ_SECONDS=${UCP_FUZZ_SECONDS:-60}
SANITIZE="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

run_asan() {
  echo "== the test suite under ASan and UBSan (build-asan)"
  ucp_configure "$UCP_ROOT/build-asan" -DUCP_BUILD_BENCH=OFF \
    "-DCMAKE_CXX_FLAGS=$SANITIZE" \
    "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" \
    "-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=address,undefined"
  cmake --build "$UCP_ROOT/build-asan"
  ctest --test-dir "$UCP_ROOT/build-asan" --output-on-failure -j "$JOBS"
}

# fuzz_one TARGET DICT CORPUS [more read-only corpus directories...]
fuzz_one() {
  local target=$1 dict=$2 corpus=$3
  shift 3
  local work="$UCP_ROOT/build-fuzz/run/$target"
  rm -rf "$work" && mkdir -p "$work/corpus" "$work/findings"
  cp "$UCP_ROOT/fuzz/corpus/$corpus/"* "$work/corpus/"
  echo "== $target for ${FUZZ_SECONDS}s"
  # -timeout: one input taking over 10 s is a finding (a hang); -rss_limit_mb bounds memory.
  "$UCP_ROOT/build-fuzz/$target" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -dict="$UCP_ROOT/fuzz/$dict" \
    -artifact_prefix="$work/findings/" "$work/corpus" "$@" 2>"$work/log" || {
    tail -n 60 "$work/log"
    echo "$target: a finding; the input is in $work/findings/" >&2
    return 1
  }
  grep -E '^(#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|stat::peak_rss_mb)' "$work/log" || true
}

run_fuzz() {
  echo "== the fuzz targets (build-fuzz)"
  ucp_configure "$UCP_ROOT/build-fuzz" -DCMAKE_CXX_COMPILER=clang++ -DUCP_FUZZ=ON \
    -DUCP_BUILD_GUI=OFF -DUCP_BUILD_BENCH=OFF
  cmake --build "$UCP_ROOT/build-fuzz" --target fuzz_model fuzz_cvm_readers fuzz_xmi fuzz_xml_tree fuzz_zip
  # The real models (UCP_MODELS_DIR of the build), when they are there, are read but never written.
  local models=() dir
  dir=$(sed -n 's/^UCP_MODELS_DIR:PATH=//p' "$UCP_ROOT/build-fuzz/CMakeCache.txt")
  if [[ -d $dir ]]; then
    models=("$dir")
  else
    echo "no real models in '$dir' (UCP_MODELS_DIR): fuzz_xmi and fuzz_zip start from their corpora only"
  fi
  local failed=0
  fuzz_one fuzz_model cvm.dict model || failed=1
  fuzz_one fuzz_cvm_readers cvm.dict model "$UCP_ROOT/examples" || failed=1
  fuzz_one fuzz_xmi xmi.dict xmi "${models[@]}" || failed=1
  fuzz_one fuzz_xml_tree xmi.dict xmi "${models[@]}" || failed=1
  fuzz_one fuzz_zip zip.dict zip "${models[@]}" || failed=1
  return $failed
}

steps=("$@")
[[ ${#steps[@]} -eq 0 ]] && steps=(asan fuzz)
for step in "${steps[@]}"; do
  case $step in
    asan) run_asan ;;
    fuzz) run_fuzz ;;
    *) echo "unknown step: $step (asan or fuzz)" >&2; exit 2 ;;
  esac
done
