#!/usr/bin/env bash
# Configures and builds UpdateDeck into the given build folder.
# Usage: scripts/build.sh BUILD_DIR [extra cmake options...]
# The compiler's output goes to BUILD_DIR/build.log; it is shown only when the build fails.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="$1"
shift
mkdir -p "$build_dir"
log="$build_dir/build.log"
log_path="$(realpath "$log")"
echo "Building UpdateDeck (log: ${log_path#"$PWD"/})…"
if ! { cmake -S "$here" -B "$build_dir" -G Ninja "$@" &&
  cmake --build "$build_dir" -j "$(nproc)"; } >"$log" 2>&1; then
  # Ninja marks each failed step; without one the configure step failed.
  echo "The build failed. From $log_path:" >&2
  if grep -q '^FAILED: ' "$log"; then
    sed -n '/^FAILED: /,$p' "$log" | head -n 200 >&2
  else
    tail -n 60 "$log" >&2
  fi
  exit 1
fi
