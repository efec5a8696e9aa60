#!/usr/bin/env bash
# `updatedeck-cli doctor` against the services simulator, on a machine without scanner or card
# (empty device roots): nothing FAILs (status 0) while the services are healthy; with an expired
# certificate the configuration bases FAIL naming it (status 1). Every check of the --json
# document carries its id, status, finding and fix; the lines say the status in the reader's
# language, the document in English. A command that cannot reach a service points to the check.
# Usage: doctor-cli-test.sh SIMULATOR CLI DIST_DIR
set -euo pipefail
simulator="$1" cli="$2" dist="$3"
work="$(mktemp -d)"
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/services-sim.sh"
trap 'sim_stop; rm -rf "$work"' EXIT

# start_simulator [OPTIONS...]: a simulator on free ports, set up in the program folder.
start_simulator() {
  rm -rf "$work/app" "$work/ready"
  mkdir -p "$work/app" "$work/sys" "$work/dev"
  cp -r "$dist/Langs" "$dist/Settings.ini" "$dist/Language.ini" "$work/app/"
  : >"$work/mountinfo"
  sed -i -e "s|^SysRoot=.*|SysRoot=$work/sys|" -e "s|^DevRoot=.*|DevRoot=$work/dev|" \
    -e "s|^MountInfo=.*|MountInfo=$work/mountinfo|" "$work/app/Settings.ini"
  sim_start "$simulator" "$work/ready" "$work/sim.log" --data-dir "$work/data" \
    --app-dir "$work/app" "$@" || exit 1
}

start_simulator
status=0
"$cli" --app-dir "$work/app" doctor >"$work/out.txt" || status=$?
cat "$work/out.txt"
[ "$status" = 0 ] || { echo "status $status with healthy services"; exit 1; }
grep -qE '^OK +network\.config\.global ' "$work/out.txt" || { echo "global base not OK"; exit 1; }
grep -qE '^WARN +card\.drives ' "$work/out.txt" || { echo "no card is not a warning"; exit 1; }
"$cli" --app-dir "$work/app" doctor --json >"$work/out.json"
jq -e '.status == 0 and (.checks | length) > 10 and
       all(.checks[]; has("id") and has("subject") and has("finding") and has("fix") and
                      (.status | IN("OK", "WARN", "FAIL")))' "$work/out.json" >/dev/null ||
  { echo "malformed document"; cat "$work/out.json"; exit 1; }
# The lines and the document say the same.
[ "$(wc -l <"$work/out.txt")" = "$(jq '.checks | length' "$work/out.json")" ]
# The lines speak the reader's language; the document keeps the words programs read.
printf '[Language]\nAppLanguageName=German\nPickedByHand=1\n' >"$work/app/SysConfig.ini"
"$cli" --app-dir "$work/app" doctor >"$work/german.txt"
grep -qE '^WARNUNG +card\.drives ' "$work/german.txt" && ! grep -qE '^(WARN|FAIL) ' "$work/german.txt" ||
  { echo "the German lines do not say the German words"; cat "$work/german.txt"; exit 1; }
"$cli" --app-dir "$work/app" doctor --json >"$work/german.json"
jq -e 'any(.checks[]; .id == "card.drives" and .status == "WARN") and
       all(.checks[]; .status | IN("OK", "WARN", "FAIL"))' "$work/german.json" >/dev/null ||
  { echo "the German document does not keep the English words"; cat "$work/german.json"; exit 1; }
sim_stop

start_simulator --tls-fault expired
status=0
"$cli" --app-dir "$work/app" doctor --json >"$work/expired.json" || status=$?
[ "$status" = 1 ] || { echo "status $status with an expired certificate"; exit 1; }
jq -e '[.checks[] | select(.id == "network.config.global")][0] |
       .status == "FAIL" and (.finding | contains("certificate has expired"))' \
  "$work/expired.json" >/dev/null || { echo "expired certificate not named"; cat "$work/expired.json"; exit 1; }
sim_stop

# A service that cannot be reached points to the check; a refused answer would not.
status=0
"$cli" --app-dir "$work/app" owner --serial 968390000101 --endpoint http://127.0.0.1:9/x \
  2>"$work/err.txt" || status=$?
[ "$status" = 1 ] && grep -q 'updatedeck-cli doctor' "$work/err.txt" ||
  { echo "no pointer to the check after a connection failure"; cat "$work/err.txt"; exit 1; }
echo "doctor: OK"
