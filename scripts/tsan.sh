#!/usr/bin/env bash
# Builds the plain C++ subsystems that run work on several threads (sign-in, catalogue, download,
# device, and the SOAP and HTTP clients whose runtime and handle pools those threads share) and
# their test programs with ThreadSanitizer into build-tsan/, and runs the programs.
# Any report fails the script. Only those programs and what they link are built: the windows and
# their tests stay out (Qt is not instrumented, and building them would double the CI time).
# ThreadSanitizer cannot be combined with AddressSanitizer, hence a build folder of its own.
# Usage: scripts/tsan.sh [gtest filter]   (e.g. 'ConcurrentHistory*')
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="${UPDATEDECK_TSAN_BUILD:-$here/build-tsan}"
filter="${1:-*}"

bash "$here/scripts/install-deps.sh"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DUPDATEDECK_SANITIZE=thread \
  "${launcher[@]}" >/dev/null

# The test programs of these subsystems' folders, whatever they are called: a program that moves
# between the folders is picked up without a change here.
mapfile -t programs < <(ninja -C "$build_dir" -t targets all |
  sed -n -E 's#^(tests/(signin|catalogue|download|device|session|soap|net)/[A-Za-z0-9_]+): CXX_EXECUTABLE_LINKER.*#\1#p' |
  sort -u)
if [ ${#programs[@]} -eq 0 ]; then
  echo "tsan.sh: no test programs found" >&2
  exit 1
fi
cmake --build "$build_dir" -j "$(nproc)" --target "${programs[@]}"

export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$here/scripts/tsan.supp ${TSAN_OPTIONS:-}"
# The services simulator listens on the loopback; a proxy from the environment must not be used.
export no_proxy=127.0.0.1,localhost NO_PROXY=127.0.0.1,localhost
failed=()
for program in "${programs[@]}"; do
  echo "== $program"
  # Each program runs in its own folder, as ctest runs it.
  if ! (cd "$build_dir/$(dirname "$program")" &&
    "./$(basename "$program")" --gtest_brief=1 --gtest_filter="$filter"); then
    failed+=("$program")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "tsan.sh: failed: ${failed[*]}" >&2
  exit 1
fi
echo "tsan.sh: no reports"
