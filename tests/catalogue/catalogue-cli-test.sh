#!/usr/bin/env bash
# `updatedeck-cli catalogue` against the services simulator and its demo catalogue: the sign-in
# of login, then the main window's list for each variant layout.
# Usage: catalogue-cli-test.sh SIMULATOR CLI DIST_DIR
set -euo pipefail
simulator="$1" cli="$2" dist="$3"
work="$(mktemp -d)"
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/services-sim.sh"
trap 'sim_stop; rm -rf "$work"' EXIT
sim_app_folder "$dist" "$work/app"

start_simulator() {
  sim_start "$simulator" "$work/ready" "$work/sim.log" --country France --data-dir "$work/data" \
    --app-dir "$work/app" "$@" || exit 1
}

# Runs the command; its output goes to $work/out.txt and its status to $status. Whatever the
# list, its count line counts the rows printed above it.
catalogue() {
  status=0
  "$cli" --app-dir "$work/app" catalogue "$@" >"$work/out.txt" 2>"$work/err.txt" || status=$?
  if grep -q "^count${T}" "$work/out.txt"; then
    local rows count
    rows="$(grep -c "^row${T}" "$work/out.txt" || true)"
    count="$(sed -n "s/^count${T}[^0-9]*\([0-9]*\).*/\1/p" "$work/out.txt")"
    [ "$count" = "$rows" ] || { echo "count $count under $rows rows:"; cat "$work/out.txt"; exit 1; }
  fi
}

expect() {  # expect STATUS EXPECTED_OUTPUT
  if [ "$status" != "$1" ] || [ "$(cat "$work/out.txt")" != "$2" ]; then
    echo "status $status (wanted $1); output:"; cat "$work/out.txt"; echo "errors:"; cat "$work/err.txt"
    echo "wanted:"; echo "$2"; exit 1
  fi
}

T=$'\t'
combination="combination${T}*OBDII+English${T}OBDII+English+French${T}OBDII+English+German${T}OBDII+English+Italian${T}OBDII+English+Portuguese${T}OBDII+English+Russian${T}OBDII+English+Spanish${T}OBDII+French${T}OBDII+German${T}OBDII+Italian${T}OBDII+Portuguese${T}OBDII+Russian${T}OBDII+Spanish"
no_obd_combination="combination${T}*English${T}English+French${T}English+German${T}English+Italian${T}English+Portuguese${T}English+Russian${T}English+Spanish${T}French${T}German${T}Italian${T}Portuguese${T}Russian${T}Spanish"
public="row${T}0${T}Scanner OBDII${T}V02.10${T}${T}2026-10-01${T}"
benz_layout="layout${T}Benz+OBDII${T}NoOBDII${T}Sprinter+OBDII${T}Smart+OBDII${T}BENZ+NoOBDII"

start_simulator

echo "== Benz family, the variant checked at opening: BENZ without the versions above V11.20"
catalogue --serial 968390000101 --password demo1234
expect 0 "$benz_layout
$combination
$public
row${T}1${T}BENZ${T}V11.20${T}${T}2026-09-15${T}V11.20|V11.10|
count${T}Total: 2 item(s)"

echo "== Benz family, Sprinter+OBDII: the SPRINTER row from position 3"
catalogue --serial 968390000101 --password demo1234 --variant Sprinter+OBDII
expect 0 "$benz_layout
$combination
$public
row${T}1${T}SPRINTER${T}V05.20${T}${T}2026-08-03${T}V05.20|V05.00|
count${T}Total: 2 item(s)"

echo "== Benz family, NoOBDII: every make with a history, VOLVO (none) left out"
catalogue --serial 968390000101 --password demo1234 --variant NoOBDII
expect 0 "$benz_layout
$no_obd_combination
row${T}0${T}Scanner NoOBD${T}V02.05${T}${T}2026-09-20${T}
row${T}1${T}BENZ${T}V11.20${T}${T}2026-09-15${T}V11.20|V11.10|
row${T}2${T}SMART${T}V03.10${T}${T}2026-08-02${T}V03.10|V03.00|
row${T}3${T}SPRINTER${T}V05.20${T}${T}2026-08-03${T}V05.20|V05.00|
row${T}4${T}TOYOTA/LEXUS${T}V11.20${T}${T}2026-08-20${T}V11.20|
row${T}5${T}FORD${T}V09.05${T}${T}2026-07-11${T}V09.05|
row${T}6${T}AUDI${T}V07.10${T}${T}2026-07-01${T}V07.10|V07.00|
count${T}Total: 7 item(s)"

echo "== --json: the same catalogue as one document"
cp "$work/out.txt" "$work/lines.txt"
catalogue --serial 968390000101 --password demo1234 --variant NoOBDII --json
[ "$status" = 0 ] || { echo "--json: status $status"; cat "$work/err.txt"; exit 1; }
jq -r '
  (["layout"] + (if .layout.kind == "checkboxes" then ["checkboxes"] else [] end)
     + .layout.captions | join("\t")),
  (.combination.selected as $chosen | ["combination"]
     + [.combination.items | to_entries[] | (if .key == $chosen then "*" else "" end) + .value]
     | join("\t")),
  (.rows | to_entries[] | ["row", (.key | tostring), .value.name, .value.version,
     .value.installed, .value.date, (.value.choices | join("|"))] | join("\t")),
  "count\t" + .count' "$work/out.txt" >"$work/from-json.txt"
diff "$work/lines.txt" "$work/from-json.txt" || { echo "--json differs from the lines"; exit 1; }

echo "== Other code: rows at their positions, the skipped VOLVO leaves AUDI appended"
catalogue --serial 968390000105 --password demo1234
expect 0 "layout${T}OBDII${T}NoOBDII
$combination
$public
row${T}1${T}BENZ${T}V11.30${T}${T}2026-09-15${T}V11.30|V11.20|V11.10|
row${T}2${T}TOYOTA/LEXUS${T}V11.20${T}${T}2026-08-20${T}V11.20|
row${T}3${T}FORD${T}V09.05${T}${T}2026-07-11${T}V09.05|
row${T}4${T}AUDI${T}V07.10${T}${T}2026-07-01${T}V07.10|V07.00|
count${T}Total: 5 item(s)"

echo "== OBDII only, check boxes, prefix 97819"
catalogue --serial 968390000113 --password demo1234
head -1 "$work/out.txt" | grep -qx "layout${T}OBDII" || { cat "$work/out.txt"; exit 1; }
catalogue --serial 968390000117 --password demo1234
head -2 "$work/out.txt" | tr '\n' ' ' | grep -qx "layout${T}checkboxes combination${T}\*OBDII+English " ||
  { cat "$work/out.txt"; exit 1; }
catalogue --serial 978190000001 --password demo1234
grep -qx "row${T}1${T}BENZ${T}V11.30${T}${T}2026-09-15${T}V11.30|V11.20|V11.10|" "$work/out.txt" ||
  { cat "$work/out.txt"; exit 1; }

echo "== Installed versions: what the history put on the serial number's card, else Version.ini"
printf '[SoftVersion]\nBENZ=V11.10\nScanner OBDII=V02.00\n' >"$work/app/Version.ini"
# Two records, the last one cut short by a crash.
printf '%s\n%s' \
  '{"time":"2026-12-14T20:52:33Z","target":{"kind":"card","serial":"968390000101","mountPoint":"/media/user/CARD"},"name":"BENZ","package":"BENZ","from":"V11.10","to":"V11.20","lanId":1001,"result":"installed","bytes":1,"files":[]}' \
  '{"time":"2026-12-14T20:53:00Z","target":{"kind":"card","ser' >"$work/app/InstallHistory.jsonl"
catalogue --serial 968390000101 --password demo1234
expect 0 "$benz_layout
$combination
row${T}0${T}Scanner OBDII${T}V02.10${T}V02.00${T}2026-10-01${T}
row${T}1${T}BENZ${T}V11.20${T}V11.20${T}2026-09-15${T}V11.20|V11.10|
count${T}Total: 2 item(s)"
rm "$work/app/InstallHistory.jsonl"
catalogue --serial 968390000101 --password demo1234
sed -n 4p "$work/out.txt" | grep -q "^row${T}1${T}BENZ${T}V11.20${T}V11.10${T}" || { cat "$work/out.txt"; exit 1; }
rm "$work/app/Version.ini"
echo "== A German window asks in German and still lists BENZ up to V11.20"
printf '[Language]\nAppLanguageName=German\nPickedByHand=1\n' > "$work/app/SysConfig.ini"
catalogue --serial 968390000101 --password demo1234
grep -qx "row${T}1${T}BENZ${T}V11.20${T}${T}2026-09-15${T}V11.20|V11.10|" "$work/out.txt" ||
  { cat "$work/out.txt"; exit 1; }
printf '[Language]\nAppLanguageName=English\nPickedByHand=1\n' > "$work/app/SysConfig.ini"

echo "== Usage errors and a refused sign-in"
catalogue --serial 968390000117 --password demo1234 --variant OBDII
[ "$status" = 2 ] || { echo "a caption the layout does not show: status $status"; exit 1; }
catalogue --serial 968390000105 --password demo1234 --variant Smart+OBDII
[ "$status" = 2 ] || { echo "Smart+OBDII outside the Benz family: status $status"; exit 1; }
catalogue --password demo1234
[ "$status" = 2 ] || { echo "no serial: status $status"; exit 1; }
catalogue --serial 968390000105 --password wrong
[ "$status" = 1 ] || { echo "wrong password: status $status"; exit 1; }

echo "== Public package answered with code 405: an empty row 0"
sim_stop
start_simulator --soap-code queryLatestPublicSofts=405
catalogue --serial 968390000105 --password demo1234
[ "$status" = 0 ] || { echo "code 405 is an answer: status $status"; exit 1; }
sed -n 3p "$work/out.txt" | grep -qx "row${T}0${T}${T}${T}${T}${T}" || { cat "$work/out.txt"; exit 1; }

echo "== Public package answered with a server error: the rest is listed, but no success"
sim_stop
start_simulator --soap-code queryLatestPublicSofts=500
catalogue --serial 968390000105 --password demo1234
[ "$status" = 1 ] || { echo "a load without its public package: status $status"; exit 1; }
grep -q "^row${T}1${T}BENZ${T}" "$work/out.txt" || { cat "$work/out.txt"; exit 1; }

echo "== Text from outside is shown as text: a tab and an escape sequence in a make name"
sim_stop
ESC=$'\033'
sed -i "s/^Name=SMART\$/Name=SM${T}ART${ESC}[2J/" "$work/data/catalogue.ini"
grep -q "^Name=SM${T}ART" "$work/data/catalogue.ini" || { echo "the catalogue was not changed"; exit 1; }
start_simulator
catalogue --serial 968390000101 --password demo1234 --variant NoOBDII
[ "$status" = 0 ] || { echo "status $status"; cat "$work/err.txt"; exit 1; }
grep -qxF "row${T}2${T}SM\\011ART\\x1B[2J${T}V03.10${T}${T}2026-08-02${T}V03.10|V03.00|" "$work/out.txt" ||
  { cat -A "$work/out.txt"; exit 1; }
! grep -q "$ESC" "$work/out.txt" "$work/err.txt" || { echo "an escape reached the terminal"; exit 1; }
echo "ok"
