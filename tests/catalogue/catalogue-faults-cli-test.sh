#!/usr/bin/env bash
# `updatedeck-cli catalogue` when one query of the list is answered with a SOAP Fault, in the
# styles a .NET service sends: the message names the query (and the fault's text where there
# is one), the status is 1, and --json still prints one document naming the query.
# Usage: catalogue-faults-cli-test.sh SIMULATOR CLI DIST_DIR
set -euo pipefail
simulator="$1" cli="$2" dist="$3"
work="$(mktemp -d)"
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/services-sim.sh"
trap 'sim_stop; rm -rf "$work"' EXIT
sim_app_folder "$dist" "$work/app"
server_text="Server was unable to process request."

#     query                   fault                 text the message carries
cases="queryLatestPublicSofts  serverfault           $server_text
queryLatestPublicSofts  serverfault-nodetail  $server_text
queryLatestPublicSofts  emptyfault            queryLatestPublicSofts
queryLatestDiagSofts    serverfault           $server_text
queryLatestDiagSofts    serverfault-nodetail  $server_text
queryLatestDiagSofts    emptyfault            queryLatestDiagSofts
queryHistoryDiagSofts   serverfault           $server_text
queryHistoryDiagSofts   serverfault-nodetail  $server_text
queryHistoryDiagSofts   emptyfault            queryHistoryDiagSofts
queryLatestDiagSofts    noreturn              no result in the reply"

while read -r query fault text; do
  echo "== $query answers $fault"
  sim_start "$simulator" "$work/ready" "$work/sim.log" --country France --data-dir "$work/data" \
    --app-dir "$work/app" --soap-fault "$query=$fault" || exit 1
  status=0
  "$cli" --app-dir "$work/app" catalogue --serial 968390000105 --password demo1234 \
    >"$work/out.txt" 2>"$work/err.txt" || status=$?
  [ "$status" = 1 ] || { echo "status $status"; cat "$work/out.txt" "$work/err.txt"; exit 1; }
  grep -q "$query" "$work/err.txt" && grep -qF "$text" "$work/err.txt" ||
    { echo "the message does not name $query with '$text':"; cat "$work/err.txt"; exit 1; }
  status=0
  "$cli" --app-dir "$work/app" catalogue --serial 968390000105 --password demo1234 --json \
    >"$work/out.txt" 2>"$work/err.txt" || status=$?
  [ "$status" = 1 ] || { echo "--json: status $status"; exit 1; }
  jq -e --arg q "$query" 'any(.failedQueries[]; .query == $q)' "$work/out.txt" >/dev/null ||
    { echo "--json does not name $query:"; cat "$work/out.txt"; exit 1; }
  sim_stop
done <<<"$cases"

echo "== Every answer without its result, the sign-in's too: the failed request is told"
sim_start "$simulator" "$work/ready" "$work/sim.log" --country France --data-dir "$work/data" \
  --app-dir "$work/app" --soap-fault noreturn || exit 1
status=0
"$cli" --app-dir "$work/app" catalogue --serial 968390000105 --password demo1234 \
  >"$work/out.txt" 2>"$work/err.txt" || status=$?
request_failed="$(sed -n '/^\[RegisterDlg\]/,/^\[/s/^RequestFailed=//p' "$work/app/Langs/English.ini")"
[ "$status" = 1 ] && grep -qF "$request_failed" "$work/err.txt" ||
  { echo "status $status, errors:"; cat "$work/err.txt"; exit 1; }
sim_stop

echo "== An empty and an ftp:// service address: the messages name the entries"
sim_start "$simulator" "$work/ready" "$work/sim.log" --country France --data-dir "$work/data" \
  --app-dir "$work/app" --url "z593slatepublicsoftservice__=" \
  --url "z593slatediagsoftservice__=ftp://127.0.0.1/services" || exit 1
status=0
"$cli" --app-dir "$work/app" catalogue --serial 968390000105 --password demo1234 \
  >"$work/out.txt" 2>"$work/err.txt" || status=$?
[ "$status" = 1 ] || { echo "status $status"; cat "$work/err.txt"; exit 1; }
grep -q "z593slatepublicsoftservice__" "$work/err.txt" &&
  grep -q "z593slatediagsoftservice__" "$work/err.txt" ||
  { echo "the messages do not name the entries:"; cat "$work/err.txt"; exit 1; }
echo "ok"
