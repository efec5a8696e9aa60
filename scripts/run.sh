#!/usr/bin/env bash
# Installs what is needed, builds UpdateDeck and starts it: the desktop program when a display is
# available, otherwise what the headless front-end can do.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/install-deps.sh"
build_dir="${UPDATEDECK_BUILD:-$here/build}"
bash "$here/scripts/build.sh" "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DUPDATEDECK_TESTS=OFF
dist="$build_dir/dist"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$dist/updatedeck" "$@"
fi

echo "No display found (DISPLAY and WAYLAND_DISPLAY are empty): the desktop program needs one."
echo "Running the headless front-end instead: $dist/updatedeck-cli"
echo
echo "\$ updatedeck-cli languages"
"$dist/updatedeck-cli" languages
echo

# The services simulator stands in for the maker's services on loopback. It prepares the program
# folder (CA file and hosts in Settings.ini) and is stopped when this script ends, however it ends.
sim_state="$(mktemp -d)"
sim_pid=""
stop_simulator() {
  if [ -n "$sim_pid" ]; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  rm -rf "$sim_state"
}
trap stop_simulator EXIT
echo "\$ updatedeck-services-sim --app-dir $dist &"
"$build_dir/tools/updatedeck-services-sim" --app-dir "$dist" --data-dir "$build_dir/services-sim" \
  --ready-file "$sim_state/ready" >"$sim_state/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do
  [ -s "$sim_state/ready" ] && break
  kill -0 "$sim_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -s "$sim_state/ready" ]; then
  echo
  echo "\$ updatedeck-cli discover"
  no_proxy="127.0.0.1,localhost${no_proxy:+,$no_proxy}" NO_PROXY="127.0.0.1,localhost${NO_PROXY:+,$NO_PROXY}" \
    timeout 120 "$dist/updatedeck-cli" discover || echo "discover failed"
else
  echo "The services simulator did not start:"
  cat "$sim_state/sim.log"
fi
echo
echo "To see the windows without a display: xvfb-run -a $dist/updatedeck"
