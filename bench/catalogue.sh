#!/usr/bin/env bash
# The main window's list load of a 100-make catalogue against the simulator's SOAP services
# with 50 ms per call: with the history queries in flight together and one by one, in one run.
# Usage: bench/catalogue.sh [MAKES] [LATENCY_MS] [IN_FLIGHT]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="$here/build-bench"
bash "$here/scripts/build.sh" "$build_dir" -DCMAKE_BUILD_TYPE=Release -DUPDATEDECK_TESTS=OFF
no_proxy=127.0.0.1 NO_PROXY=127.0.0.1 "$build_dir/bench/catalogue_bench" "${1:-100}" "${2:-50}" "${3:-8}"
