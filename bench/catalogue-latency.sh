#!/usr/bin/env bash
# The sign-in and the list load of a 100-make catalogue over HTTPS through a relay that holds
# each direction's bytes back for half a round trip (50 ms and 150 ms round trips): connections
# opened, requests, wall time and the floor the round trips set, in one run.
# Usage: bench/catalogue-latency.sh [MAKES] [IN_FLIGHT] [RTT_MS...]
# BENCH_BUILD_DIR names a build folder that has the program already (no build then).
# BENCH_TIMELINE=1 prints each run's exchanges as the relay saw them: handshakes, calls on new
# or kept connections, closes, in milliseconds from the run's start.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="${BENCH_BUILD_DIR:-$here/build-bench}"
if [ -z "${BENCH_BUILD_DIR:-}" ]; then
  bash "$here/scripts/build.sh" "$build_dir" -DCMAKE_BUILD_TYPE=Release -DUPDATEDECK_TESTS=OFF
fi
makes="${1:-100}"
in_flight="${2:-8}"
shift $(($# > 2 ? 2 : $#))
round_trips=("$@")
[ ${#round_trips[@]} -gt 0 ] || round_trips=(50 150)
no_proxy=127.0.0.1 NO_PROXY=127.0.0.1 \
  "$build_dir/bench/catalogue_latency_bench" "$makes" "$in_flight" "${round_trips[@]}"
