#!/usr/bin/env bash
# A screen reader's user does the main job: under Xvfb with the accessibility bus, a real AT-SPI
# client signs in, chooses an older version of a package, downloads to a virtual card and reads
# the result, using only what the accessibility tree offers (names and actions, no key events).
# Usage: drive-through.sh SIMULATOR VIRTUAL_CARD GUI DIST_DIR
# Ends with 77 (skipped) when the AT-SPI client, Xvfb or the session bus is not installed.
set -euo pipefail
simulator="$1" virtual_card="$2" gui="$3" dist="$4"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
for tool in xvfb-run dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done
# The system's Python: Debian's pyatspi is installed for it, not for one found first on PATH.
python=/usr/bin/python3
"$python" -c 'import pyatspi' 2>/dev/null || { echo "pyatspi is not installed"; exit 77; }
[ -x /usr/libexec/at-spi-bus-launcher ] || { echo "at-spi2-core is not installed"; exit 77; }

work="$(mktemp -d)"
source "$here/../../scripts/lib/services-sim.sh"
cleanup() {
  sim_stop
  rm -rf "$work"
}
trap cleanup EXIT
export no_proxy="127.0.0.1,localhost${no_proxy:+,$no_proxy}"
export NO_PROXY="127.0.0.1,localhost${NO_PROXY:+,$NO_PROXY}"

app="$work/app"
mkdir -p "$app"
cp -r "$dist/Langs" "$dist/Language.ini" "$dist/Settings.ini" "$app/"
sim_start "$simulator" "$work/ready" "$work/sim.log" --app-dir "$app" --data-dir "$work/data"
card="$("$virtual_card" "$work/machine" --app-dir "$app")"
# No scanner in this machine: Download installs onto the card.
sed -i "s|^DevRoot=.*|DevRoot=$work/machine/dev|" "$app/Settings.ini"

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset QT_QPA_PLATFORM
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# A sanitiser's finding must not pass for the status 1 that Exit ends the program with. Leaks
# are the unit tests' business: the desktop libraries keep theirs until the process ends.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:exitcode=86"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}exitcode=86"
status=0
timeout 100 xvfb-run -a -s "-screen 0 1280x900x24" dbus-run-session -- \
  "$python" "$here/drive-through.py" --program "$gui" --app-dir "$app" --card "$card" ||
  status=$?
[ "$status" -eq 124 ] && echo "drive-through: did not end within 100 s"
exit "$status"
