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

# The card features on a virtual card: a folder announced as a removable drive, in a program
# folder of its own that is removed afterwards.
demo="$(mktemp -d)"
trap 'rm -rf "$demo"' EXIT
cp -r "$dist/Langs" "$dist/Language.ini" "$dist/Settings.ini" "$demo/"
"$build_dir/tools/updatedeck-virtual-card" "$demo/machine" --serial 968390000110 \
  --password demo --app-dir "$demo" >/dev/null
echo "\$ updatedeck-cli drives    (with a virtual card)"
"$dist/updatedeck-cli" --app-dir "$demo" drives
echo
echo "To see the windows without a display: xvfb-run -a $dist/updatedeck"
