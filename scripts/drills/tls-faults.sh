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
source "$here/lib-device.sh"
count="$1"
device_setup "$2"
kinds=(other-ca wrong-host expired)
# What the refusal must name, per kind.
reasons=("issuer|certificate" "name|host" "expired")

start_simulator() {
  local work="$1" kind="$2"
  drill_spawn "$work/sim.log" "$tools/updatedeck-services-sim" --app-dir "$work/app" \
    --data-dir "$scratch/sim-data" --ready-file "$work/sim.ready" --tls-fault "$kind" \
    --log-requests --geo-port 0 --china-port 0 --global-port 0 --services-port 0
  wait_for_path "$work/sim.ready" && [ -s "$work/sim.ready" ]
}

# cli NAME ARGS...: runs the headless front-end on the run's folder; output in NAME.log.
cli() {
  local name="$1"
  shift
  timeout 60 "$dist/updatedeck-cli" --app-dir "$work/app" "$@" </dev/null >"$work/$name.log" 2>&1
}

runs=0 faults=0 lost=0 crashes=0
for run in $(seq "$count"); do
  kind="${kinds[$(((run - 1) % 3))]}"
  reason="${reasons[$(((run - 1) % 3))]}"
  work="$scratch/run$run"
  drill_app_folder "$work/app"
  if ! start_simulator "$work" "$kind"; then
    echo "run $run: the services simulator did not start"
    cat "$work/sim.log"
    crashes=$((crashes + 1))
    break
  fi
  sim=$!
  runs=$((runs + 1))
  faults=$((faults + 1))
  cli discover discover
  discover=$?
  cli login login --serial 968390000101 --password demo1234
  login=$?
  kill -0 "$sim" 2>/dev/null || { echo "run $run: the simulator ended"; crashes=$((crashes + 1)); }
  drill_stop "$sim"
  sent="$(grep -cE '^request: (china|global) ' "$work/sim.log")"
  if drill_crashed "$discover" "$work/discover.log" || drill_crashed "$login" "$work/login.log"; then
    echo "run $run ($kind): crash (statuses $discover, $login)"
    crashes=$((crashes + 1))
  elif [ "$sent" -ne 0 ]; then
    echo "run $run ($kind): the HTTPS servers took $sent request(s)"
    lost=$((lost + 1))
  elif [ "$discover" -eq 0 ] || [ "$login" -eq 0 ]; then
    echo "run $run ($kind): a refused certificate was taken (statuses $discover, $login)"
    lost=$((lost + 1))
  elif ! grep -qiE "$reason" "$work/discover.log" || ! grep -qiE "$reason" "$work/login.log"; then
    echo "run $run ($kind): the refusal does not say why"
    cat "$work/discover.log" "$work/login.log"
    lost=$((lost + 1))
  else
    echo "run $run ($kind): refused: $(grep -iE "$reason" "$work/discover.log" | head -n 1)"
  fi
  rm -rf "$work"
done
drill_report "$runs" "$faults" "$lost" "$crashes"
