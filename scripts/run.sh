#!/usr/bin/env bash
# Installs what is needed, builds UpdateDeck and starts it on the bundled simulators: the desktop
# program when a display is available, otherwise what the headless front-end can do.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/install-deps.sh"
build_dir="${UPDATEDECK_BUILD:-$here/build}"
bash "$here/scripts/build.sh" "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DUPDATEDECK_TESTS=OFF
dist="$build_dir/dist"
tools="$build_dir/tools"

# Everything started or made here is undone when the script ends, however it ends.
scratch="$(mktemp -d)"
sim_pid=""
cleanup() {
  if [ -n "$sim_pid" ]; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
export no_proxy="127.0.0.1,localhost${no_proxy:+,$no_proxy}"
export NO_PROXY="127.0.0.1,localhost${NO_PROXY:+,$NO_PROXY}"

# The services simulator stands in for the maker's services on loopback. It prepares the program
# folder (CA file and hosts in Settings.ini). Returns non-zero when it did not come up.
start_services_simulator() {
  echo "\$ updatedeck-services-sim --app-dir $dist &"
  "$tools/updatedeck-services-sim" --app-dir "$dist" --data-dir "$build_dir/services-sim" \
    --ready-file "$scratch/sim.ready" >"$scratch/sim.log" 2>&1 &
  sim_pid=$!
  for _ in $(seq 100); do
    [ -s "$scratch/sim.ready" ] && return 0
    kill -0 "$sim_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "The services simulator did not start:"
  cat "$scratch/sim.log"
  return 1
}

# Starts the virtual scanner in a temporary folder, reads it and sends it a small package with
# the headless front-end, then stops it. Bounded in time; cleans up after itself.
demo_scanner() {
  local build="$1" work scanner_pid
  work="$(mktemp -d)"
  cp -r "$build/dist" "$work/app"
  printf '[Device]\nSysRoot=%s\nDevRoot=%s\n' "$work/sys" "$work/dev" > "$work/app/Settings.ini"
  "$build/tools/virtual-scanner" --sys-root "$work/sys" --dev-root "$work/dev" \
    --store "$work/store" --replug-ms -1 >/dev/null 2>&1 &
  scanner_pid=$!
  for _ in $(seq 100); do [ -e "$work/dev/ttyACM0" ] && break; sleep 0.05; done
  mkdir -p "$work/package"
  echo "package index" > "$work/package/INDEX.TXT"
  head -c 20000 /dev/urandom > "$work/package/FIRMWARE.BIN"
  echo "\$ updatedeck-cli device info        (virtual scanner on a pseudo-terminal)"
  timeout 60 "$build/dist/updatedeck-cli" --app-dir "$work/app" device info || true
  echo
  echo "\$ updatedeck-cli device upgrade --folder PACKAGE"
  timeout 120 "$build/dist/updatedeck-cli" --app-dir "$work/app" device upgrade \
    --folder "$work/package" 2>&1 | grep -v '^progress' || true
  kill "$scanner_pid" 2>/dev/null || true
  wait "$scanner_pid" 2>/dev/null || true
  rm -rf "$work"
}

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  start_services_simulator || true
  "$dist/updatedeck" "$@"
  exit 0
fi

echo "No display found (DISPLAY and WAYLAND_DISPLAY are empty): the desktop program needs one."
echo "Running the headless front-end instead: $dist/updatedeck-cli"
echo
echo "\$ updatedeck-cli languages"
"$dist/updatedeck-cli" languages
echo

if start_services_simulator; then
  echo
  echo "\$ updatedeck-cli discover"
  timeout 120 "$dist/updatedeck-cli" discover || echo "discover failed"
  echo
  echo "\$ updatedeck-cli owner --serial 968390000101"
  timeout 120 "$dist/updatedeck-cli" owner --serial 968390000101 || echo "owner failed"
  echo
  echo "\$ updatedeck-cli login --serial 968390000101 --password ********"
  timeout 120 "$dist/updatedeck-cli" login --serial 968390000101 --password demo1234 </dev/null \
    || echo "login failed"
  echo
  echo "\$ updatedeck-cli catalogue --serial 968390000101 --password ******** --variant Sprinter+OBDII"
  timeout 120 "$dist/updatedeck-cli" catalogue --serial 968390000101 --password demo1234 \
    --variant Sprinter+OBDII </dev/null || echo "catalogue failed"
fi
echo

# The card features on a virtual card: a folder announced as a removable drive, in a program
# folder of its own.
card_app="$scratch/card-app"
mkdir -p "$card_app"
cp -r "$dist/Langs" "$dist/Language.ini" "$dist/Settings.ini" "$card_app/"
cp "$dist"/*.pem "$card_app/" 2>/dev/null || true
card="$("$tools/updatedeck-virtual-card" "$scratch/machine" --serial 968390000110 \
  --password demo --app-dir "$card_app")"
echo "\$ updatedeck-cli drives    (with a virtual card)"
"$dist/updatedeck-cli" --app-dir "$card_app" drives
echo
# The main job: sign in, load the catalogue and install it onto the card.
if [ -n "$sim_pid" ]; then
  echo "\$ updatedeck-cli download --serial 968390000105 --password ******** --card CARD"
  if timeout 300 "$dist/updatedeck-cli" --app-dir "$card_app" download --serial 968390000105 \
    --password demo1234 --card "$card" </dev/null 2>"$scratch/download.err"; then
    echo "On the card now:"
    (cd "$card" && find HB2 -type f | sort | head -n 40)
  else
    echo "download failed:"
    tail -n 20 "$scratch/download.err"
  fi
  echo
fi
demo_scanner "$build_dir"
echo
echo "To see the windows without a display: xvfb-run -a $dist/updatedeck"
