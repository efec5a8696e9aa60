#!/usr/bin/env bash
# Renders every window in English and in Chinese to PNG files in OUTDIR, on a virtual X display,
# against the bundled services simulator.
# Usage: scripts/screenshots.sh OUTDIR   (UPDATEDECK_SHOT_LANGUAGES="English German Chinese" for others)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
if [ $# -ne 1 ]; then
  echo "Usage: $0 OUTDIR" >&2
  exit 2
fi
mkdir -p "$1"
out="$(cd "$1" && pwd)"
build_dir="${UPDATEDECK_BUILD:-$here/build}"
if [ ! -x "$build_dir/tools/updatedeck-screenshots" ]; then
  bash "$here/scripts/install-deps.sh"
  bash "$here/scripts/build.sh" "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DUPDATEDECK_TESTS=OFF
fi

scratch="$(mktemp -d)"
source "$here/scripts/lib/services-sim.sh"
cleanup() {
  sim_stop
  rm -rf "$scratch"
}
trap cleanup EXIT
export no_proxy="127.0.0.1,localhost${no_proxy:+,$no_proxy}"
export NO_PROXY="127.0.0.1,localhost${NO_PROXY:+,$NO_PROXY}"

app="$scratch/app"
cp -r "$build_dir/dist" "$app"
# Downloads slowed to a block a second: the picture of a run in progress is taken from a real
# run, part-way through a package.
sim_start "$build_dir/tools/updatedeck-services-sim" "$scratch/sim.ready" "$scratch/sim.log" \
  --app-dir "$app" --data-dir "$scratch/sim" --fault download:slow=1000 || exit 1

# A build with the leak checker reports the system libraries' leaks at exit; they are not ours.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
for language in ${UPDATEDECK_SHOT_LANGUAGES:-English Chinese}; do
  xvfb-run -a -s "-screen 0 1400x1000x24" \
    "$build_dir/tools/updatedeck-screenshots" --app-dir "$app" --out "$out" --language "$language"
done
