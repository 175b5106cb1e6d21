#!/usr/bin/env bash
# CI step: builds the fuzz targets with clang++ and libFuzzer and runs each
# for a bounded time on a scratch copy of its seed corpus (the seeds and
# every earlier finding kept there). Any crash, hang, leak or broken
# invariant fails the step.
#   FUZZ_SECONDS  seconds per target (default 20; the targets run in parallel)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-20}"

libfuzzer_works() {
  command -v clang++ >/dev/null || return 1
  local probe
  probe="$(mktemp -d)"
  printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
    'extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }' > "$probe/probe.cc"
  clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cc" -o "$probe/probe" 2>/dev/null &&
    "$probe/probe" -runs=1 >/dev/null 2>&1
  local result=$?
  rm -rf "$probe"
  return $result
}

if ! libfuzzer_works; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq clang libclang-rt-14-dev >/dev/null ||
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq clang libclang-rt-dev >/dev/null
  libfuzzer_works || { echo "fuzz: libFuzzer is not usable with clang++"; exit 1; }
fi

build=build-fuzz
CXX=clang++ cmake -S . -B "$build" -DQ7R_FUZZ=ON -DQ7R_BUILD_TESTS=OFF -DQ7R_WERROR=ON >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" >/dev/null

declare -A max_len=([number_token]=96 [text_input]=4096 [coefficient_file]=4096
                    [participant_file]=8192 [info_file]=2048 [run]=16384 [score_field]=16
                    [soft_extended]=21 [check]=16384)
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
pids=()
for target in "${!max_len[@]}"; do
  mkdir -p "$scratch/$target/corpus" "$scratch/$target/findings"
  "$build/fuzz/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len="${max_len[$target]}" -print_final_stats=1 \
    -artifact_prefix="$scratch/$target/findings/" \
    "$scratch/$target/corpus" "fuzz/corpus/${target}_fuzzer" > "$scratch/$target/log" 2>&1 &
  pids+=("$!:$target")
done
failed=0
for entry in "${pids[@]}"; do
  pid="${entry%%:*}"
  target="${entry#*:}"
  if wait "$pid"; then
    runs=$(awk '/stat::number_of_executed_units/ {print $2}' "$scratch/$target/log")
    echo "fuzz: ${target}_fuzzer ${runs:-?} runs, no finding"
  else
    failed=1
    echo "fuzz: ${target}_fuzzer FAILED"
    grep -E "invariant violated|ERROR|SUMMARY" "$scratch/$target/log" | head -5 || true
    for finding in "$scratch/$target/findings"/*; do
      [ -f "$finding" ] || continue
      echo "  input (hex): $(od -An -tx1 -v "$finding" | tr -d ' \n' | head -c 400)"
    done
  fi
done
exit $failed
