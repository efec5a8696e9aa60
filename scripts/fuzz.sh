#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (AddressSanitizer and UBSan on) into
# build-fuzz/ and runs each for SECONDS (default 60), starting from the corpora in fuzz/corpus/.
# New inputs go to build-fuzz/corpus/<target>/, crashing inputs to build-fuzz/crashes/; a
# crashing input belongs, once fixed, in the target's corpus folder and in a regression test.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]   (targets by name, e.g. ini mount_table)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
build_dir="${UPDATEDECK_FUZZ_BUILD:-$here/build-fuzz}"

bash "$here/scripts/install-deps.sh"
# The fuzzing compiler is needed here only; the normal build and CI stay on g++.
fuzz_packages=(clang-14 libclang-rt-14-dev)
for p in "${fuzz_packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${fuzz_packages[@]}"
    break
  fi
done

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
CC=clang-14 CXX=clang++-14 cmake -S "$here" -B "$build_dir" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DUPDATEDECK_FUZZ=ON -DUPDATEDECK_TESTS=OFF \
  "${launcher[@]}" >/dev/null
cmake --build "$build_dir" --target fuzz-targets -j "$(nproc)"

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for corpus in "$here"/fuzz/corpus/*/; do
    targets+=("$(basename "$corpus")")
  done
fi

# Targets that write files run several times faster on a memory file system.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
mkdir -p "$build_dir/crashes" "$build_dir/logs"
failed=0
printf '%-16s %12s %8s %8s %8s  %s\n' target executions exec/s cov features result
for target in "${targets[@]}"; do
  if [ ! -x "$build_dir/fuzz/fuzz_$target" ]; then
    printf '%-16s %12s %8s %8s %8s  %s\n' "$target" - - - - "not built (its sources are absent)"
    continue
  fi
  corpus="$build_dir/corpus/$target"
  log="$build_dir/logs/$target.log"
  mkdir -p "$corpus"
  result=ok
  if ! "$build_dir/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 \
      -print_final_stats=1 -artifact_prefix="$build_dir/crashes/$target-" \
      "$corpus" "$here/fuzz/corpus/$target" >"$log" 2>&1; then
    result="CRASH (see $log)"
    failed=1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  last=$(grep -E '^#[0-9]+' "$log" | tail -1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  printf '%-16s %12s %8s %8s %8s  %s\n' "$target" "${runs:--}" "${speed:--}" "${cov:--}" \
    "${ft:--}" "$result"
done
exit "$failed"
