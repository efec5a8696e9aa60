#!/usr/bin/env bash
# A second copy of the desktop program started while the first runs a card download (the main
# window driven offscreen by updatedeck-drill-driver, which holds the program's one-instance
# lock as the program does): the second must end at once, silently, with status 0, and the
# first must complete its run with the same files on the card as an undisturbed run.
#
#   second-instance.sh COUNT BUILD_DIR
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
source "$here/lib-device.sh"
count="$1"
device_setup "$2"

if ! window_drill_base; then
  drill_report 0 0 0 1
  exit 1
fi

runs=0 faults=0 lost=0 crashes=0
for run in $(seq "$count"); do
  work="$scratch/run$run"
  card="$(fresh_run "$work")"
  drive "$work/driver.log" --app-dir "$work/app" --quit finish &
  first=$!
  spawned+=("$first")
  # The second copy comes at a random moment of the first one's run.
  wait_for_line "$work/driver.log" '^download started' 300
  sleep "0.$((RANDOM % 10))"
  runs=$((runs + 1))
  faults=$((faults + 1))
  XDG_RUNTIME_DIR="$scratch/runtime" QT_QPA_PLATFORM=offscreen timeout 30 \
    "$dist/updatedeck" --app-dir "$work/app" >"$work/second.out" 2>"$work/second.err"
  second=$?
  wait "$first"
  status=$?
  if drill_crashed "$second" "$work/second.err" || drill_crashed "$status" "$work/driver.log"; then
    echo "run $run: crash (statuses $second, $status)"
    crashes=$((crashes + 1))
  elif [ "$second" -ne 0 ] || [ -s "$work/second.out" ] || [ -s "$work/second.err" ]; then
    echo "run $run: the second copy did not end silently (status $second)"
    cat "$work/second.out" "$work/second.err"
    lost=$((lost + 1))
  elif [ "$status" -ne 1 ] || ! grep -q '^download ended' "$work/driver.log"; then
    echo "run $run: the first copy's run did not complete (status $status)"
    tail -n 5 "$work/driver.log"
    lost=$((lost + 1))
  elif ! same_tree "$card" "$reference"; then
    echo "run $run: the card differs from an undisturbed run's"
    lost=$((lost + 1))
  else
    echo "run $run: the second copy ended silently; the run completed undisturbed"
  fi
  rm -rf "$work"
done
drill_stop "$services"
drill_report "$runs" "$faults" "$lost" "$crashes"
