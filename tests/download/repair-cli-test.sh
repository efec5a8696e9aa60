#!/usr/bin/env bash
# `updatedeck-cli verify --repair` against a virtual card: the packages kept by a download
# mend a damaged card with the services gone.
# Usage: repair-cli-test.sh SIMULATOR CLI VIRTUAL_CARD DIST_DIR
set -euo pipefail
simulator="$1" cli="$2" virtual_card="$3" dist="$4"
work="$(mktemp -d)"
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/services-sim.sh"
trap 'sim_stop; wait 2>/dev/null; rm -rf "$work"' EXIT
sim_app_folder "$dist" "$work/app"
sim_start "$simulator" "$work/ready" "$work/sim.log" --data-dir "$work/data" \
  --app-dir "$work/app" || exit 1
card="$("$virtual_card" "$work/machine" --app-dir "$work/app")"

fail() { echo "$1"; echo "output:"; cat "$work/out.txt"; echo "errors:"; cat "$work/err.txt"; exit 1; }
verify() {
  status=0
  "$cli" --app-dir "$work/app" verify --card "$card" "$@" </dev/null >"$work/out.txt" \
    2>"$work/err.txt" || status=$?
}
records() { wc -l <"$work/app/InstallHistory.jsonl"; }

"$cli" --app-dir "$work/app" download --serial 968390000105 --password demo1234 \
  --card "$card" </dev/null >"$work/out.txt" 2>"$work/err.txt" || fail "the install failed"
rows="$(grep -c "^installed	" "$work/out.txt")"

# One file changed in place, one gone; the services out of reach.
benz="$(find "$card/HB2/VEHICLES/BENZ" -name BENZ.BIN | head -n 1)"
toyota="$(find "$card/HB2/VEHICLES/TOYOTA" -type f | head -n 1)"
[ -n "$benz" ] && [ -n "$toyota" ] || fail "the install left no BENZ or TOYOTA file"
printf 'Z' | dd of="$benz" bs=1 seek=3 conv=notrunc status=none
rm "$toyota"
sim_stop
verify
[ "$status" = 1 ] || fail "the damaged card checked whole (status $status)"
before="$(records)"
verify --repair
[ "$status" = 0 ] || fail "the repair from the store did not make the card whole (status $status)"
[ "$(grep -c '	whole$' "$work/out.txt")" = "$rows" ] || fail "not every package whole after repair"
[ -f "$toyota" ] || fail "the missing file was not put back"
[ "$(($(records) - before))" = 2 ] || fail "the repair recorded other than the two packages"
tail -n 2 "$work/app/InstallHistory.jsonl" | jq -se '(map(.name) | sort) == ["BENZ", "TOYOTA/LEXUS"]
  and all(.[]; .result == "installed" and .from == .to)' >/dev/null ||
  fail "the repair's records are not the two installs"
verify
[ "$status" = 0 ] || fail "the repaired card does not check whole on its own (status $status)"

# A package no longer kept is named and left; the card stays damaged.
printf 'Z' | dd of="$benz" bs=1 seek=3 conv=notrunc status=none
rm -rf "$work/app/DownLoadSoft/store"
verify --repair
[ "$status" = 1 ] || fail "a repair without the package said whole (status $status)"
grep -q "not kept on this computer.*BENZ" "$work/err.txt" || fail "the package not kept was not named"
grep -q "^BENZ	.*	damaged	" "$work/out.txt" || fail "BENZ not reported damaged"

# With the services back, the package not kept is downloaded: that row alone.
sim_start "$simulator" "$work/ready" "$work/sim2.log" --data-dir "$work/data" \
  --app-dir "$work/app" || exit 1
verify --repair --password demo1234
[ "$status" = 0 ] || fail "the repair with a download did not make the card whole (status $status)"
[ "$(grep -c '	whole$' "$work/out.txt")" = "$rows" ] || fail "not every package whole after repair"
# The store was emptied: what it holds now is what the repair downloaded.
kept="$(find "$work/app/DownLoadSoft/store" -type f ! -name entry.txt -printf '%f\n')"
[ "$(printf '%s\n' "$kept" | grep -c .)" = 1 ] && [[ "$kept" == BENZ_* ]] ||
  fail "the repair downloaded other than BENZ: $kept"
! tr '\r' '\n' <"$work/err.txt" | grep "· downloading" | grep -vq "· BENZ ·" ||
  fail "the repair's run went through other rows"
tail -n 1 "$work/app/InstallHistory.jsonl" | jq -e '.name == "BENZ" and .result == "installed"' \
  >/dev/null || fail "the downloaded repair is not recorded"
echo "repair: two packages from the store with no service; one not kept named without the"
echo "service, then downloaded alone with it"
