# Shared by the scanner, TLS, instance and Quit drills (sourced after lib.sh, not run).

# device_setup BUILD_DIR: lib.sh's drill_setup under the names these drills use ($dist, $tools,
# $scratch); every process started by drill_spawn is stopped when the drill ends.
device_setup() {
  drill_setup "$1"
  dist="$DRILL_DIST"
  tools="$DRILL_TOOLS"
  scratch="$DRILL_SCRATCH"
  spawned=()
}

# Called by lib.sh's cleanup before the scratch folder goes.
drill_extra_cleanup() {
  local pid
  for pid in "${spawned[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}

# drill_spawn LOG COMMAND...: starts COMMAND in the background with its output in LOG; its
# process id is in $! and is stopped at the end of the drill.
drill_spawn() {
  local log="$1"
  shift
  "$@" >"$log" 2>&1 &
  spawned+=("$!")
}

# drill_stop PID: ends a process started by drill_spawn and waits for it.
drill_stop() {
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

# wait_for_path PATH [TENTHS]: true once PATH exists (a file or a link), within TENTHS tenths
# of a second (default 100).
wait_for_path() {
  local tries="${2:-100}"
  for _ in $(seq "$tries"); do
    [ -e "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

# same_tree A B: true when both folders hold the same files with the same bytes.
same_tree() {
  diff -r -q "$1" "$2" >/dev/null 2>&1
}

# start_services WORK [OPTION...]: the services simulator on free ports, prepared for the program
# folder WORK/app; its process id in sim_pid. False when it did not come up.
start_services() {
  local work="$1"
  shift
  drill_spawn "$work/sim.log" "$tools/updatedeck-services-sim" --app-dir "$work/app" \
    --data-dir "$scratch/sim-data" --ready-file "$work/sim.ready" --geo-port 0 \
    --china-port 0 --global-port 0 --services-port 0 "$@"
  sim_pid=$!
  wait_for_path "$work/sim.ready" 200
}

# make_card MACHINE APP: a virtual card of the demo account announced in APP's settings; prints
# its mount point.
make_card() {
  "$tools/updatedeck-virtual-card" "$1" --serial 968390000105 --password demo1234 --app-dir "$2"
}

# drive LOG ARGS...: the main window driver on its own lock folder, offscreen, in the foreground.
drive() {
  local log="$1"
  shift
  mkdir -p -m 700 "$scratch/runtime"
  XDG_RUNTIME_DIR="$scratch/runtime" QT_QPA_PLATFORM=offscreen timeout 120 \
    "$tools/updatedeck-drill-driver" "$@" >"$log" 2>&1
}

# half_written DIR: the temporary files an interrupted writer may have left in DIR.
half_written() {
  find "$1" \( -name '.udtmp-*' -o -name '.unpack-*' -o -name '*.ini.??????' -o -name '*.part' \) \
    -print
}

# wait_for_line LOG PATTERN [TENTHS]: true once a line of LOG matches PATTERN (grep -E).
wait_for_line() {
  local tries="${3:-100}"
  for _ in $(seq "$tries"); do
    grep -qE "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# fresh_run WORK: a program folder with the simulator's settings (from window_drill_base) and an
# empty virtual card; prints the card's mount point.
fresh_run() {
  mkdir -p "$1"
  cp -r "$base/app" "$1/app"
  make_card "$1/machine" "$1/app"
}

# window_drill_base: what the drills on the main window share: a program folder in $base/app,
# the services simulator (its process id in $services) and a run undisturbed to its end, whose
# card ($reference) holds the files every later run must leave. False, after saying why, when
# either fails.
window_drill_base() {
  base="$scratch/base"
  drill_app_folder "$base/app"
  if ! start_services "$base"; then
    echo "The services simulator did not start:"
    cat "$base/sim.log"
    return 1
  fi
  services=$sim_pid
  reference="$(fresh_run "$scratch/reference")"
  drive "$scratch/reference/driver.log" --app-dir "$scratch/reference/app" --quit finish
  if ! grep -q '^download ended' "$scratch/reference/driver.log"; then
    echo "The reference run did not complete:"
    cat "$scratch/reference/driver.log"
    return 1
  fi
}
