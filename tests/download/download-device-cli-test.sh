#!/usr/bin/env bash
# `updatedeck-cli download --device` against the services simulator and the virtual scanner:
# sign-in, catalogue, the run staging every package, then the firmware upgrade sending the
# staging folder to the scanner; a scanner of another serial number refused before any run; what
# an earlier run left in a package's folder never sent; and a package given up, with a French
# interface, named at the end and failing the command.
# Usage: download-device-cli-test.sh SIMULATOR CLI VIRTUAL_SCANNER DIST_DIR
set -euo pipefail
simulator="$1" cli="$2" scanner="$3" dist="$4"
work="$(mktemp -d)"
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/services-sim.sh"
scanner_pid=""
cleanup() {
  for pid in $scanner_pid; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  sim_stop
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $1"; echo "output:"; cat "$work/out.txt"; echo "errors:"; cat "$work/err.txt"; exit 1; }

app="$work/app"
sim_app_folder "$dist" "$app"
sed -i "s|^SysRoot=.*|SysRoot=$work/sys|; s|^DevRoot=.*|DevRoot=$work/dev|; s|^MountInfo=.*|MountInfo=$work/none|" \
  "$app/Settings.ini"
grep -qx "DevRoot=$work/dev" "$app/Settings.ini"
text() { sed -n "/^\[$1\]/,/^\[/s/^$2=//p" "$app/Langs/${3:-English}.ini" | head -1; }

start_simulator() {
  sim_start "$simulator" "$work/ready" "$work/sim.log" --data-dir "$work/data" --app-dir "$app" ||
    exit 1
}
# The simulator reads its catalogue when it starts; a version's package folders are changed
# there (Leaf=NAME/VERSION below TQ_CORE/VEHICLES) and the package made anew.
set_leaf() {
  sim_stop
  sed -i "/^Leaf=/d; /^\[Version.$1\]\$/a Leaf=$2" "$work/data/catalogue.ini"
  rm -f "$work/data/packages/$3"
  # The service never changes a version's package; here it does, so the kept copy goes too.
  rm -rf "$app/DownLoadSoft/store"
  start_simulator
}

start_simulator

start_scanner() {
  "$scanner" --sys-root "$work/sys" --dev-root "$work/dev" --store "$work/store" \
    --identity "A1B2C3D4E5F60789,$1,PCB-V2.1,2026-03-14,VS-100" >"$work/scanner.log" 2>&1 &
  scanner_pid=$!
  for _ in $(seq 200); do [ -e "$work/dev/ttyACM0" ] && return 0; sleep 0.05; done
  echo "scanner did not start"; cat "$work/scanner.log"; exit 1
}
stop_scanner() {
  kill "$scanner_pid" 2>/dev/null || true; wait "$scanner_pid" 2>/dev/null || true; scanner_pid=""
  for _ in $(seq 100); do [ -e "$work/dev/ttyACM0" ] || return 0; sleep 0.05; done
}

# The scanner of another serial number: refused with its message, nothing downloaded or sent.
start_scanner 968390000113
status=0
"$cli" --app-dir "$app" download --serial 968390000105 --password demo1234 --device \
  </dev/null >"$work/out.txt" 2>"$work/err.txt" || status=$?
[ "$status" = 1 ] || fail "another scanner was accepted (status $status)"
grep -qF "$(text UpdateDeckDlg DeviceSnError)" "$work/err.txt" || fail "no serial message"
[ -z "$(ls -A "$work/store/files" 2>/dev/null)" ] || fail "something was sent to the other scanner"
[ ! -s "$work/out.txt" ] || fail "something was reported installed"
stop_scanner

# AUDI V07.10 (the last row, 4) spelled Audi/V07.10 in its package, and a file an earlier run left
# where its files unpack.
set_leaf 1702 Audi/V07.10 AUDI_V07_10.zip
mkdir -p "$app/DownLoadSoft/TQ_CORE/VEHICLES/AUDI/V07.10"
echo "left by an earlier run" >"$app/DownLoadSoft/TQ_CORE/VEHICLES/AUDI/V07.10/STALE.BIN"
start_scanner 968390000105
status=0
"$cli" --app-dir "$app" download --serial 968390000105 --password demo1234 --device \
  </dev/null >"$work/out.txt" 2>"$work/err.txt" || status=$?
[ "$status" = 0 ] || fail "device download failed (status $status)"
grep -q "^installed	" "$work/out.txt" || fail "nothing reported installed"
[ -f "$work/store/files/SCANNER.BIN" ] || fail "the firmware did not reach the scanner"
[ -f "$work/store/files/INFO.TXT" ] || fail "the package's info file did not reach the scanner"
ls "$work/store/files" | grep -q '\.BIN@1$' || fail "no diagnostic file tagged with its row"
grep -qF "$(text UpdateDeckDlg UpgradeSuccess)" "$work/err.txt" || fail "no success message"
grep -q "sending to the scanner" "$work/err.txt" || fail "no progress on standard error"
[ ! -e "$work/app/LogDownload.ini" ] || fail "the download log was left behind"
grep -qa "TQ_CORE/VEHICLES/Audi/V07.10/AUDI.BIN" "$work/data/packages/AUDI_V07_10.zip" ||
  fail "the package was not spelled Audi/V07.10"
[ -f "$work/store/files/AUDI.BIN@4" ] || fail "the package spelled Audi/V07.10 was not sent"
! ls "$work/store/files" | grep -q STALE || fail "a file left by an earlier run was sent"
grep -q "^installed	AUDI	V07.10$" "$work/out.txt" || fail "AUDI not reported installed"
stop_scanner

# AUDI's package holds nothing in its folder: never installed, given up after its tries. With a
# French interface the run goes on, sends the rest, and ends naming it instead of a success.
set_leaf 1702 OTHER/V07.10 AUDI_V07_10.zip
printf '[Language]\nAppLanguageName=French\nPickedByHand=1\n' >"$app/SysConfig.ini"
rm -rf "$work/store"
start_scanner 968390000105
status=0
"$cli" --app-dir "$app" download --serial 968390000105 --password demo1234 --device --json \
  </dev/null >"$work/out.txt" 2>"$work/err.txt" || status=$?
[ "$status" = 1 ] || fail "a run that gave up on a package succeeded (status $status)"
jq -e '.everyPass == false and ([.notInstalled[].name] == ["AUDI"])
  and ([.installed[].name] | index("AUDI") == null)' "$work/out.txt" >/dev/null ||
  fail "--json does not list the package given up"
missing="$(text UpdateDeckDlg PackagesNotInstalled French)"
grep -qF "${missing%%\{1\}*}AUDI V07.10" "$work/err.txt" || fail "no message naming the package"
no_files="$(text UpdateDeckDlg NoPackageFiles French)"
grep -qF "${no_files/\{1\}/AUDI V07.10}" "$work/err.txt" || fail "no reason for the package"
! grep -qF "$(text UpdateDeckDlg UpgradeSuccess French)" "$work/err.txt" || fail "success was told"
[ -f "$work/store/files/BENZ.BIN@1" ] || fail "the packages installed were not sent"
! ls "$work/store/files" | grep -q '@4$' || fail "something of the package given up was sent"
