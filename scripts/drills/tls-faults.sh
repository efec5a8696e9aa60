#!/usr/bin/env bash
# The HTTPS services present a certificate that must be refused: one of another CA, one for
# another host name, an expired one (in turn). Endpoint discovery and the account login must
# each fail with a message that says why, and the HTTPS servers must take no request at all:
# nothing of the request, the account name or the password leaves the machine.
#
#   tls-faults.sh COUNT BUILD_DIR
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
count="$1"
drill_setup "$2"
kinds=(other-ca wrong-host expired)
# What the refusal must name, per kind.
reasons=("issuer|certificate" "name|host" "expired")

# cli NAME ARGS...: runs the headless front-end on the run's folder; output in NAME.log.
cli() {
  local name="$1"
  shift
  timeout 60 "$DRILL_DIST/updatedeck-cli" --app-dir "$work/app" "$@" </dev/null >"$work/$name.log" 2>&1
}

# one_run RUN: discovery and login against a simulator with the run's kind of certificate.
one_run() {
  local run="$1" kind="${kinds[$((($1 - 1) % 3))]}" reason="${reasons[$((($1 - 1) % 3))]}"
  local discover login sent
  work="$DRILL_SCRATCH/run$run"
  drill_app_folder "$work/app"
  drill_start_sim "$work/app" "$work/sim" --tls-fault "$kind" --log-requests || return 1
  drill_count_fault
  cli discover discover
  discover=$?
  cli login login --serial 968390000101 --password "$DRILL_DEMO_PASSWORD"
  login=$?
  drill_sim_running || { echo "run $run: the simulator ended"; drill_count_crash; }
  drill_stop_sim
  sent="$(grep -cE '^request: (china|global) ' "$work/sim.log")"
  if drill_crashed "$discover" "$work/discover.log" || drill_crashed "$login" "$work/login.log"; then
    echo "run $run ($kind): crash (statuses $discover, $login)"
    drill_count_crash
  elif [ "$sent" -ne 0 ]; then
    echo "run $run ($kind): the HTTPS servers took $sent request(s)"
    drill_count_lost
  elif [ "$discover" -eq 0 ] || [ "$login" -eq 0 ]; then
    echo "run $run ($kind): a refused certificate was taken (statuses $discover, $login)"
    drill_count_lost
  elif ! grep -qiE "$reason" "$work/discover.log" || ! grep -qiE "$reason" "$work/login.log"; then
    echo "run $run ($kind): the refusal does not say why"
    cat "$work/discover.log" "$work/login.log"
    drill_count_lost
  else
    echo "run $run ($kind): refused: $(grep -iE "$reason" "$work/discover.log" | head -n 1)"
  fi
  rm -rf "$work"
}

drill_loop "$count" one_run
