#!/usr/bin/env bash
# Installs what is needed, builds UpdateDeck and starts it: the desktop program when a display is
# available, otherwise what the headless front-end can do.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/install-deps.sh"
build_dir="${UPDATEDECK_BUILD:-$here/build}"
bash "$here/scripts/build.sh" "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DUPDATEDECK_TESTS=OFF
dist="$build_dir/dist"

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
  exec "$dist/updatedeck" "$@"
fi

echo "No display found (DISPLAY and WAYLAND_DISPLAY are empty): the desktop program needs one."
echo "Running the headless front-end instead: $dist/updatedeck-cli"
echo
echo "\$ updatedeck-cli languages"
"$dist/updatedeck-cli" languages
echo
demo_scanner "$build_dir"
echo
echo "To see the windows without a display: xvfb-run -a $dist/updatedeck"
