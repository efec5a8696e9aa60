#!/usr/bin/env bash
# Installs what is needed, builds the program (without its tests) in Release with warnings as
# errors, builds UpdateDeck with AddressSanitizer and UndefinedBehaviorSanitizer and runs every
# test with ctest; then the threaded libraries' tests under ThreadSanitizer.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/install-deps.sh"
build_dir="${UPDATEDECK_TEST_BUILD:-$here/build-test}"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# Release first: its optimiser sees what the Debug build does not (GCC's -Wrestrict and
# -Wmaybe-uninitialized among others), and a warning there fails at once.
release_dir="${UPDATEDECK_RELEASE_BUILD:-$here/build-release}"
bash "$here/scripts/build.sh" "$release_dir" -DCMAKE_BUILD_TYPE=Release -DUPDATEDECK_TESTS=OFF \
  -DUPDATEDECK_WERROR=ON "${launcher[@]}"
bash "$here/scripts/build.sh" "$build_dir" -DCMAKE_BUILD_TYPE=Debug -DUPDATEDECK_SANITIZE=ON \
  "${launcher[@]}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export QT_QPA_PLATFORM=offscreen
(cd "$build_dir" && ctest --output-on-failure -j "$(nproc)" --timeout 300)
bash "$here/scripts/tsan.sh"
