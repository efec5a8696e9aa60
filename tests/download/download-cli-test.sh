#!/usr/bin/env bash
# `updatedeck-cli download` against the services simulator and a virtual card: sign-in,
# catalogue, then the download run onto the card, as a user runs it without a display.
# Usage: download-cli-test.sh SIMULATOR CLI VIRTUAL_CARD DIST_DIR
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

# A folder that the drive list does not offer is refused with the card chooser's message.
status=0
"$cli" --app-dir "$work/app" download --serial 968390000105 --password demo1234 \
  --card "$work" >"$work/out.txt" 2>"$work/err.txt" || status=$?
[ "$status" = 1 ] || fail "an unoffered folder was accepted (status $status)"
chooser_text="$(awk '/^\[/ { section = $0 } section == "[UpdateDeck]" && /^InsertTFCard=/ {
  sub(/^[^=]*=/, ""); sub(/\r$/, ""); print }' "$work/app/Langs/English.ini")"
[ -n "$chooser_text" ] || fail "no InsertTFCard text in the English language file"
grep -qxF "UpdateDeck: $chooser_text" "$work/err.txt" || fail "not the card chooser's message: $chooser_text"
[ ! -e "$work/HB2" ] || fail "something was written to the unoffered folder"

# A card whose software folder is a link off the card is refused before anything is written or
# downloaded, with a message naming the link.
mkdir "$work/elsewhere"
ln -s "$work/elsewhere" "$card/HB2"
status=0
"$cli" --app-dir "$work/app" download --serial 968390000105 --password demo1234 \
  --card "$card" >"$work/out.txt" 2>"$work/err.txt" || status=$?
[ "$status" = 1 ] || fail "a card with a linked software folder was accepted (status $status)"
grep -q "The card is not used: HB2: a symbolic link" "$work/err.txt" || fail "no refusal message"
[ -z "$(ls -A "$work/elsewhere")" ] || fail "something was written through the link"
! grep -q "downloading" "$work/err.txt" || fail "the run started on a refused card"
rm "$card/HB2"

status=0
"$cli" --app-dir "$work/app" download --serial 968390000105 --password demo1234 \
  --card "$card" >"$work/out.txt" 2>"$work/err.txt" || status=$?
[ "$status" = 0 ] || fail "download failed (status $status)"
grep -q "^installed	" "$work/out.txt" || fail "nothing reported installed"
[ -d "$card/HB2/VEHICLES" ] || fail "no software under HB2"
[ ! -e "$card/TQ_CORE" ] || fail "the unpacked tree was left on the card"
grep -q "SN=968390000105" "$card/HB2/QUENTARO.ini" || fail "no identity file"
[ ! -e "$work/app/LogDownload.ini" ] || fail "the download log was left behind"
grep -q "downloading" "$work/err.txt" || fail "no progress on standard error"

# --json: the same run again, its outcome as one document on standard output and the progress
# still on standard error.
grep "^installed	" "$work/out.txt" >"$work/installed.txt"
status=0
"$cli" --app-dir "$work/app" download --serial 968390000105 --password demo1234 \
  --card "$card" --json >"$work/out.txt" 2>"$work/err.txt" || status=$?
[ "$status" = 0 ] || fail "download --json failed (status $status)"
jq -e '.everyPass == true and .failures == []' "$work/out.txt" >/dev/null || fail "--json outcome"
diff "$work/installed.txt" \
  <(jq -r '.installed[] | "installed\t\(.name)\t\(.version)"' "$work/out.txt") ||
  fail "--json lists other rows than the lines"
grep -q "downloading" "$work/err.txt" || fail "no progress on standard error with --json"

# Both runs are in the card's history, newest first: the second installed what the first had.
rows="$(wc -l <"$work/installed.txt")"
"$cli" --app-dir "$work/app" history --card "$card" --json >"$work/out.txt" 2>"$work/err.txt" ||
  fail "history failed"
jq -e --argjson rows "$rows" '(.records | length) == 2 * $rows and all(.records[]; .result == "installed"
  and .target.serial == "968390000105") and all(.records[0:$rows][]; .from == .to and .to != "")' \
  "$work/out.txt" >/dev/null || fail "the history of the card is not the two runs"
"$cli" --app-dir "$work/app" history --serial 968390000105 >"$work/out.txt" 2>"$work/err.txt" ||
  fail "history --serial failed"
[ "$(wc -l <"$work/out.txt")" = $((2 * rows)) ] || fail "history --serial lists other records"

# The runs' records are the card's manifest: the card checks whole, and once one file of the
# newest install is gone, verify names it with its row and says so in its status.
"$cli" --app-dir "$work/app" verify --card "$card" >"$work/out.txt" 2>"$work/err.txt" ||
  fail "verify found the freshly installed card not whole"
[ "$(grep -c $'\twhole$' "$work/out.txt")" = "$rows" ] || fail "verify lists other packages than the rows"
"$cli" --app-dir "$work/app" history --card "$card" --json >"$work/history.json" 2>/dev/null
lost="$(jq -r '[.records[] | select(.files | length > 0)][0] | "\(.name)\t\(.files[0].path)"' \
  "$work/history.json")"
rm "$card/${lost#*$'\t'}"
status=0
"$cli" --app-dir "$work/app" verify --card "$card" >"$work/out.txt" 2>"$work/err.txt" || status=$?
[ "$status" = 1 ] || fail "verify did not fail on a card that lost a file (status $status)"
grep -qF "${lost%%$'\t'*}"$'\t' "$work/out.txt" && grep -qF $'\tmissing\t'"${lost#*$'\t'}" "$work/out.txt" ||
  fail "verify did not name the lost file ${lost#*$'\t'} with its row"

# The card is 968390000105's now. Another scanner's account does not take it over unasked:
# status 1, the message naming both serial numbers, nothing written; with --take-over-card it
# does, and the identity file names the new owner.
ownerless() { grep -q "SN=$1" "$card/HB2/QUENTARO.ini"; }
status=0
"$cli" --app-dir "$work/app" download --serial 968390000101 --password demo1234 \
  --card "$card" >"$work/out.txt" 2>"$work/err.txt" || status=$?
[ "$status" = 1 ] || fail "another scanner's card was taken over (status $status)"
grep -q "968390000105" "$work/err.txt" && grep -q "968390000101" "$work/err.txt" ||
  fail "the refusal does not name both serial numbers"
ownerless 968390000105 || fail "the refused run rewrote the identity file"
! grep -q "downloading" "$work/err.txt" || fail "the run started on another scanner's card"
status=0
"$cli" --app-dir "$work/app" download --serial 968390000101 --password demo1234 \
  --card "$card" --take-over-card --json >"$work/out.txt" 2>"$work/err.txt" || status=$?
[ "$status" = 0 ] || fail "--take-over-card did not run (status $status)"
ownerless 968390000101 || fail "the card taken over does not name its new scanner"

# A history query answered with a SOAP Fault: the run never says it completed, ends with
# status 1, and its document names the query.
sim_stop
sim_start "$simulator" "$work/ready" "$work/sim.log" --data-dir "$work/data" \
  --app-dir "$work/app" --soap-fault queryHistoryDiagSofts=serverfault || exit 1
status=0
"$cli" --app-dir "$work/app" download --serial 968390000101 --password demo1234 \
  --card "$card" --json >"$work/out.txt" 2>"$work/err.txt" || status=$?
[ "$status" = 1 ] || fail "a run with a failed history query ended with status $status"
! grep -qi "completed successfully" "$work/err.txt" || fail "a short run said it completed"
grep -q "Server was unable to process request" "$work/err.txt" || fail "the fault's text not told"
jq -e 'any(.failedQueries[]; .query == "queryHistoryDiagSofts")' "$work/out.txt" >/dev/null ||
  fail "--json does not name the failed query"
echo ok
