#!/usr/bin/env bash
# A second copy of the desktop program started while the first runs a card download (the main
# window driven offscreen by updatedeck-drill-driver, which holds the program's one-instance
# lock and listens for a second start as the program does): the second must end at once,
# silently, with status 0, having brought the first one's window forward, and the first must
# complete its run with the same files on the card as an undisturbed run.
#
#   second-instance.sh COUNT BUILD_DIR
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
count="$1"

if ! drill_window_base "$2"; then
  drill_report 0 0 0 1
  exit 1
fi

# one_run RUN: a second copy started at a random moment of the first one's card download.
one_run() {
  local run="$1" work="$DRILL_SCRATCH/run$1" card first second status
  card="$(drill_fresh_run "$work")"
  # The first copy stays a while after its run: in an optimised build a run can end before the
  # second copy's random moment comes.
  drill_drive "$work/driver.log" --app-dir "$work/app" --quit finish --after-ms 3000 &
  first=$!
  DRILL_SPAWNED+=("$first")
  # The second copy comes at a random moment of the first one's run.
  drill_wait_for_line "$work/driver.log" '^download started' 300
  sleep "0.$((RANDOM % 10))"
  drill_count_fault
  XDG_RUNTIME_DIR="$DRILL_SCRATCH/runtime" QT_QPA_PLATFORM=offscreen timeout 30 \
    "$DRILL_DIST/updatedeck" --app-dir "$work/app" >"$work/second.out" 2>"$work/second.err"
  second=$?
  wait "$first"
  status=$?
  if drill_crashed "$second" "$work/second.err" || drill_crashed "$status" "$work/driver.log"; then
    echo "run $run: crash (statuses $second, $status)"
    drill_count_crash
  elif [ "$second" -ne 0 ] || [ -s "$work/second.out" ] || [ -s "$work/second.err" ]; then
    echo "run $run: the second copy did not end silently (status $second)"
    cat "$work/second.out" "$work/second.err"
    drill_count_lost
  elif [ "$status" -ne 1 ] || ! grep -q '^download ended' "$work/driver.log"; then
    echo "run $run: the first copy's run did not complete (status $status)"
    tail -n 5 "$work/driver.log"
    drill_count_lost
  elif ! grep -q '^raised by a second start' "$work/driver.log"; then
    echo "run $run: the second copy did not bring the first one's window forward"
    drill_count_lost
  elif ! drill_same_tree "$card" "$DRILL_REFERENCE"; then
    echo "run $run: the card differs from an undisturbed run's"
    drill_count_lost
  else
    echo "run $run: the second copy raised the first and ended silently; the run completed undisturbed"
  fi
  rm -rf "$work"
}

drill_loop "$count" one_run
