# Shared by the drills (sourced, not run).

# drill_report RUNS FAULTS LOST CRASHES: the summary line the dispatcher collects; the exit status
# says whether anything was lost or crashed.
drill_report() {
  echo "runs=$1 faults=$2 lost=$3 crashes=$4"
  [ "$3" -eq 0 ] && [ "$4" -eq 0 ]
}
