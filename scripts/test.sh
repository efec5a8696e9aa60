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

# The fault drills, once each, against an optimised build (the Release folder when one was
# built above, else one is built): a loss or a crash fails, and so does a drill that ran
# nothing, since CI runs as root with /dev/fuse and the exFAT tools. They need root (mounts).
if [ -z "${UPDATEDECK_TEST_NO_DRILLS:-}" ] && [ "$(id -u)" -eq 0 ]; then
  release_dir="${UPDATEDECK_RELEASE_BUILD:-$here/build-release}"
  if [ -f "$release_dir/build.ninja" ]; then
    cmake --build "$release_dir" -j "$(nproc)" >/dev/null
  else
    bash "$here/scripts/build.sh" "$release_dir" -DCMAKE_BUILD_TYPE=Release \
      -DUPDATEDECK_TESTS=OFF "${launcher[@]}"
  fi
  drills_log="$(mktemp)"
  started=$SECONDS
  UPDATEDECK_BUILD="$release_dir" UPDATEDECK_DRILLS_NO_BUILD=1 \
    bash "$here/scripts/drills.sh" 1 | tee "$drills_log"
  echo "drills: $((SECONDS - started)) s"
  if grep -qE ' runs=0 ' "$drills_log"; then
    echo "test.sh: a drill ran nothing" >&2
    exit 1
  fi
  rm -f "$drills_log"
elif [ -z "${UPDATEDECK_TEST_NO_DRILLS:-}" ]; then
  echo "test.sh: the fault drills need root; not run"
fi
