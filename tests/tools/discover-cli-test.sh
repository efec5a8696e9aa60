#!/usr/bin/env bash
# A new user's first run: the simulator prepares a program folder, and `updatedeck-cli discover`
# run against it prints the nine endpoints.
# Usage: discover-cli-test.sh SIMULATOR CLI DIST_DIR
set -euo pipefail
simulator="$1" cli="$2" dist="$3"
work="$(mktemp -d)"
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/services-sim.sh"
cleanup() {
  sim_stop
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/app"
cp -r "$dist/Langs" "$dist/Settings.ini" "$dist/Language.ini" "$work/app/"
echo "[url]
login=http://stale" > "$work/app/UrlXiaFa.ini"

sim_start "$simulator" "$work/ready" "$work/sim.log" --country France --data-dir "$work/data" \
  --app-dir "$work/app" || exit 1
global_port="$(sim_port global)"
download_port="$(sim_port download)"

"$cli" --app-dir "$work/app" discover >"$work/out.txt"
cat "$work/out.txt"
expected_keys="login reg_user api_z593 productservice__ z593slatediagsoftservice__ z593slatepublicsoftservice__ queryLatestDiagSofts downloaddiagsoftwsnew_action publicsoft_download"
actual_keys="$(cut -d= -f1 "$work/out.txt" | tr '\n' ' ' | sed 's/ $//')"
[ "$actual_keys" = "$expected_keys" ] || { echo "keys: $actual_keys"; exit 1; }
# The packages come from the simulator's download service, a server of its own.
if grep -v "=https://127.0.0.1:$global_port" "$work/out.txt" | grep -v "=http://127.0.0.1:$download_port/download/"; then
  echo "an endpoint does not point at the global base"; exit 1
fi
# --json: the same endpoints as one document.
"$cli" --app-dir "$work/app" discover --json >"$work/out.json"
diff <(sort "$work/out.txt") <(jq -r 'to_entries[] | "\(.key)=\(.value)"' "$work/out.json" | sort) ||
  { echo "--json differs from the lines"; exit 1; }
grep -q "config_no=1.0.1" "$work/app/UrlXiaFa.ini"
! grep -q "stale" "$work/app/UrlXiaFa.ini"

# With the services gone, the next start deletes the table and finds nothing.
sim_stop
if "$cli" --app-dir "$work/app" discover >"$work/out2.txt"; then
  echo "discover succeeded without services"; exit 1
fi
[ "$(grep -c '=$' "$work/out2.txt")" = 9 ] || { cat "$work/out2.txt"; exit 1; }
[ ! -e "$work/app/UrlXiaFa.ini" ]
