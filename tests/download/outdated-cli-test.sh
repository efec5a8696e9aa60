#!/usr/bin/env bash
# `updatedeck-cli outdated` against the services simulator and a virtual card: what the install
# history says the card holds, against the catalogue's latest versions.
# Usage: outdated-cli-test.sh SIMULATOR CLI VIRTUAL_CARD DIST_DIR
set -euo pipefail
simulator="$1" cli="$2" virtual_card="$3" dist="$4"
work="$(mktemp -d)"
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/services-sim.sh"
trap 'sim_stop; wait 2>/dev/null; rm -rf "$work"' EXIT
sim_app_folder "$dist" "$work/app"
printf 'demo1234\n' >"$work/password"
chmod 600 "$work/password"
sim_start "$simulator" "$work/ready" "$work/sim.log" --data-dir "$work/data" \
  --app-dir "$work/app" || exit 1
card="$("$virtual_card" "$work/machine" --app-dir "$work/app")"

fail() { echo "$1"; echo "output:"; cat "$work/out.txt"; echo "errors:"; cat "$work/err.txt"; exit 1; }
outdated() {
  status=0
  "$cli" --app-dir "$work/app" outdated --password-file "$work/password" "$@" \
    </dev/null >"$work/out.txt" 2>"$work/err.txt" || status=$?
}

# A card no scanner's identity names cannot be signed in for.
outdated --card "$card"
[ "$status" = 1 ] || fail "a card without an identity was compared (status $status)"
grep -q "holds no identity file" "$work/err.txt" || fail "no message for the card without identity"
outdated --serial 968390000105
[ "$status" = 0 ] || fail "a scanner without installs is not up to date (status $status)"
[ ! -s "$work/out.txt" ] || fail "packages never installed were listed"

"$cli" --app-dir "$work/app" download --serial 968390000105 --password-file "$work/password" \
  --card "$card" </dev/null >"$work/out.txt" 2>"$work/err.txt" || fail "the install failed"
latest="$(sed -n 's/^installed\tBENZ\t//p' "$work/out.txt")"
[ -n "$latest" ] || fail "BENZ was not installed"
outdated --card "$card"
[ "$status" = 0 ] || fail "a card just installed is behind (status $status)"
[ ! -s "$work/out.txt" ] || fail "a card just installed lists packages behind"

# An earlier install of BENZ is the card's newest: the card is one package behind.
history="$work/app/InstallHistory.jsonl"
jq -c 'if .name == "BENZ" then .to = "V01.00" else . end' "$history" >"$work/history"
mv "$work/history" "$history"
for by in card serial; do
  if [ "$by" = card ]; then target=(--card "$card"); else target=(--serial 968390000105); fi
  outdated "${target[@]}"
  [ "$status" = 10 ] || fail "by $by: a package behind ends with status $status, not 10"
  [ "$(cat "$work/out.txt")" = "$(printf 'BENZ\tV01.00\t%s' "$latest")" ] ||
    fail "by $by: not the one line of BENZ"
  outdated "${target[@]}" --json
  [ "$status" = 10 ] || fail "by $by --json: status $status, not 10"
  jq -e --arg latest "$latest" '.outdated == [{"name": "BENZ", "installed": "V01.00",
    "latest": $latest}] and .failedQueries == []' "$work/out.txt" >/dev/null ||
    fail "by $by --json: not the one entry of BENZ"
done

# Without the service the answer is unknown: a failure, never "nothing behind".
sim_stop
outdated --card "$card"
[ "$status" = 1 ] || fail "an unreachable service ends with status $status, not 1"
echo "outdated: nothing behind 0, BENZ behind 10 by card and serial, no service 1"
