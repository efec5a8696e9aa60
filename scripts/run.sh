#!/usr/bin/env bash
# Installs what is needed, builds UpdateDeck and starts it on the bundled simulators: the desktop
# program when a display is available, otherwise what the headless front-end can do. Ends with
# the desktop program's status, or without a display non-zero when a step it shows failed.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/install-deps.sh"
build_dir="${UPDATEDECK_BUILD:-$here/build}"
bash "$here/scripts/build.sh" "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DUPDATEDECK_TESTS=OFF
dist="$build_dir/dist"
tools="$build_dir/tools"

# Everything started or made here is undone when the script ends, however it ends.
scratch="$(mktemp -d)"
source "$here/scripts/lib/services-sim.sh"
scanner_pid=""
cleanup() {
  for pid in $scanner_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  sim_stop
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
export no_proxy="127.0.0.1,localhost${no_proxy:+,$no_proxy}"
export NO_PROXY="127.0.0.1,localhost${NO_PROXY:+,$NO_PROXY}"

# The services simulator stands in for the maker's services on loopback, on ports the system
# chooses: whatever else listens on this machine (another simulator, the tests) is never taken
# for it. It prepares the program folder (CA file and hosts with those ports in Settings.ini;
# $dist unless one is given). Returns non-zero, after saying why, when it did not come up.
start_services_simulator() {
  local app="${1:-$dist}"
  echo "\$ updatedeck-services-sim --app-dir $app &    (on free ports)"
  sim_start "$tools/updatedeck-services-sim" "$scratch/sim.ready" "$scratch/sim.log" \
    --app-dir "$app" --data-dir "$build_dir/services-sim" 2>&1
}

# The steps shown without a display that failed; any of them makes the script end non-zero, once
# every step has been shown.
failed_steps=()
step_failed() {
  echo "$1 failed"
  failed_steps+=("$1")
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
  timeout 60 "$build/dist/updatedeck-cli" --app-dir "$work/app" device info ||
    step_failed "device info"
  echo
  echo "\$ updatedeck-cli device upgrade --folder PACKAGE"
  timeout 120 "$build/dist/updatedeck-cli" --app-dir "$work/app" device upgrade \
    --folder "$work/package" >"$work/upgrade.out" 2>&1 || step_failed "device upgrade"
  grep -v '^progress' "$work/upgrade.out" || true
  kill "$scanner_pid" 2>/dev/null || true
  wait "$scanner_pid" 2>/dev/null || true
  rm -rf "$work"
}

# Waits for the virtual scanner started in the background to announce its port.
wait_for_scanner() {
  for _ in $(seq 100); do [ -e "$1/ttyACM0" ] && return 0; sleep 0.05; done
  return 1
}

# With a display: the desktop program in a program folder of its own, beside the services
# simulator, a virtual card and the virtual scanner, all stopped when the program ends.
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  app="$scratch/app"
  machine="$scratch/machine"
  mkdir -p "$app"
  cp -r "$dist/Langs" "$dist/Language.ini" "$dist/Settings.ini" "$app/"
  start_services_simulator "$app" || exit 1
  card="$("$tools/updatedeck-virtual-card" "$machine" --app-dir "$app")"
  sed -i "s|^DevRoot=.*|DevRoot=$machine/dev|" "$app/Settings.ini"
  "$tools/virtual-scanner" --sys-root "$machine/sys" --dev-root "$machine/dev" \
    --store "$scratch/scanner-store" \
    --identity "A1B2C3D4E5F60789,968390000105,PCB-V2.1,2026-03-14,VS-100" \
    >"$scratch/scanner.log" 2>&1 &
  scanner_pid=$!
  wait_for_scanner "$machine/dev" || { echo "The virtual scanner did not start:"; cat "$scratch/scanner.log"; }
  cat <<EOF

Started beside the desktop program (all stopped when it ends):
  services simulator   on loopback (pid $SIM_PID), account "demo", password demo1234
  virtual card         $card
  virtual scanner      serial number 968390000105 on $machine/dev/ttyACM0 (pid $scanner_pid);
                       what it receives lands in $scratch/scanner-store/files
  program folder       $app
Sign in with a demo serial number (968390000101, 968390000105, 968390000110, 968390000113,
968390000117) and the password demo1234. With the scanner connected, Download sends the
software to it; without it (stop it, or sign in while it is unplugged) Download installs onto
the virtual card.

EOF
  status=0
  "$dist/updatedeck" --app-dir "$app" "$@" || status=$?
  exit "$status"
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
  timeout 120 "$dist/updatedeck-cli" discover || step_failed discover
  echo
  echo "\$ updatedeck-cli owner --serial 968390000101"
  timeout 120 "$dist/updatedeck-cli" owner --serial 968390000101 || step_failed owner
  echo
  echo "\$ echo ******** | updatedeck-cli login --serial 968390000101 --password-stdin"
  timeout 120 "$dist/updatedeck-cli" login --serial 968390000101 --password-stdin <<<demo1234 ||
    step_failed login
  echo
  echo "\$ echo ******** | updatedeck-cli catalogue --serial 968390000101 --password-stdin --variant Sprinter+OBDII"
  timeout 120 "$dist/updatedeck-cli" catalogue --serial 968390000101 --password-stdin \
    --variant Sprinter+OBDII <<<demo1234 || step_failed catalogue
else
  step_failed "the services simulator"
fi
echo

# The card features on a virtual card: a folder announced as a removable drive, in a program
# folder of its own.
card_app="$scratch/card-app"
mkdir -p "$card_app"
cp -r "$dist/Langs" "$dist/Language.ini" "$dist/Settings.ini" "$card_app/"
cp "$dist"/*.pem "$card_app/" 2>/dev/null || true
card="$("$tools/updatedeck-virtual-card" "$scratch/machine" --serial 968390000105 \
  --password demo1234 --app-dir "$card_app")"
echo "\$ updatedeck-cli drives    (with a virtual card)"
"$dist/updatedeck-cli" --app-dir "$card_app" drives || step_failed drives
echo
# The main job: sign in, load the catalogue and install it onto the card.
if sim_running; then
  echo "\$ echo ******** | updatedeck-cli download --serial 968390000105 --password-stdin --card CARD"
  if timeout 300 "$dist/updatedeck-cli" --app-dir "$card_app" download --serial 968390000105 \
    --password-stdin --card "$card" <<<demo1234 2>"$scratch/download.err"; then
    echo "On the card now:"
    (cd "$card" && find HB2 -type f | sort | head -n 40)
  else
    step_failed download
    tail -n 20 "$scratch/download.err"
  fi
  echo
else
  step_failed "download (no services simulator)"
fi
demo_scanner "$build_dir"
echo
# The main job in device mode: the same download sent to the virtual scanner.
if sim_running; then
  machine="$scratch/machine"
  sed -i "s|^DevRoot=.*|DevRoot=$machine/dev|" "$card_app/Settings.ini"
  "$tools/virtual-scanner" --sys-root "$machine/sys" --dev-root "$machine/dev" \
    --store "$scratch/scanner-store" \
    --identity "A1B2C3D4E5F60789,968390000105,PCB-V2.1,2026-03-14,VS-100" \
    >"$scratch/scanner.log" 2>&1 &
  scanner_pid=$!
  if wait_for_scanner "$machine/dev"; then
    echo "\$ echo ******** | updatedeck-cli download --serial 968390000105 --password-stdin --device"
    if timeout 300 "$dist/updatedeck-cli" --app-dir "$card_app" download --serial 968390000105 \
      --password-stdin --device <<<demo1234 2>"$scratch/device.err"; then
      echo "Received by the virtual scanner:"
      (cd "$scratch/scanner-store/files" && ls -l | tail -n +2 | head -n 40)
    else
      step_failed "download --device"
      tail -n 20 "$scratch/device.err"
    fi
  else
    echo "The virtual scanner did not start:"
    cat "$scratch/scanner.log"
    step_failed "download --device"
  fi
  echo
else
  step_failed "download --device (no services simulator)"
fi
echo "To see the windows without a display: xvfb-run -a $dist/updatedeck"
if [ ${#failed_steps[@]} -gt 0 ]; then
  echo
  printf 'Failed: %s\n' "${failed_steps[@]}" >&2
  exit 1
fi
