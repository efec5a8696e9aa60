#!/usr/bin/env bash
# download-drop: the download service drops the connection after a random number of bytes of a
# package, one to three times in a run. The run must resume where the connection broke and
# leave on the card exactly the packages' files, byte for byte, with nothing of the install
# left over. Lost: a run that fails, a file that differs from the package, or a leftover.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
count="$1"
drill_setup "$2"

DRILL_APP="$DRILL_SCRATCH/app"
data="$DRILL_SCRATCH/sim"
drill_app_folder "$DRILL_APP"
DRILL_CARD="$(drill_card "$DRILL_SCRATCH/machine" "$DRILL_APP")"

# A run without faults first: the simulator builds the packages the runs will fetch.
drill_start_sim "$DRILL_APP" "$data" || exit 1
if ! drill_install "$DRILL_SCRATCH/clean.err"; then
  echo "the run without faults failed:" >&2
  tail -n 20 "$DRILL_SCRATCH/clean.err" >&2
  exit 1
fi
drill_stop_sim
drill_package_sums "$data/packages" >"$DRILL_SCRATCH/expected.sums"
smallest="$(stat -c %s "$data"/packages/*.zip | sort -n | head -n 1)"

# one_run RUN: a run from an empty card against a simulator that drops the package transfers.
one_run() {
  local run="$1" offset drops err status problem
  offset=$(((RANDOM * 32768 + RANDOM) % smallest))
  drops=$((RANDOM % 3 + 1))
  drill_fresh_card
  drill_start_sim "$DRILL_APP" "$data" --fault "download:drop=$offset,times=$drops" || return 1
  err="$DRILL_SCRATCH/run.err"
  drill_install "$err"
  status=$?
  drill_stop_sim
  drill_count_fault "$drops"
  problem=""
  if drill_crashed "$status" "$err" "$data.log"; then
    drill_count_crash
    problem="crashed (status $status)"
  elif [ "$status" -ne 0 ]; then
    problem="failed (status $status)"
  elif ! (cd "$DRILL_CARD" && md5sum --quiet -c "$DRILL_SCRATCH/expected.sums" >/dev/null 2>&1); then
    problem="files differ from the packages"
  elif [ -n "$(drill_leftovers "$DRILL_CARD")" ]; then
    problem="left over: $(drill_leftovers "$DRILL_CARD" | tr '\n' ' ')"
  fi
  if [ -n "$problem" ]; then
    [[ "$problem" == crashed* ]] || drill_count_lost
    echo "run $run (drop after $offset bytes, $drops times): $problem"
    tail -n 5 "$err"
  else
    echo "run $run (drop after $offset bytes, $drops times): resumed, files equal the packages"
  fi
}

drill_loop "$count" one_run
