#!/usr/bin/env bash
# `updatedeck-cli download --device` against the services simulator and the virtual scanner:
# sign-in, catalogue, the run staging every package, then the firmware upgrade sending the
# staging folder to the scanner; and a scanner of another serial number refused before any run.
# Usage: download-device-cli-test.sh SIMULATOR CLI VIRTUAL_SCANNER DIST_DIR
set -euo pipefail
simulator="$1" cli="$2" scanner="$3" dist="$4"
work="$(mktemp -d)"
sim_pid="" scanner_pid=""
cleanup() {
  for pid in $scanner_pid $sim_pid; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $1"; echo "output:"; cat "$work/out.txt"; echo "errors:"; cat "$work/err.txt"; exit 1; }

app="$work/app"
mkdir -p "$app"
cp -r "$dist/Langs" "$dist/Settings.ini" "$dist/Language.ini" "$app/"
printf '[Language]\nAppLanguageName=English\n' > "$app/SysConfig.ini"
sed -i "s|^SysRoot=.*|SysRoot=$work/sys|; s|^DevRoot=.*|DevRoot=$work/dev|; s|^MountInfo=.*|MountInfo=$work/none|" \
  "$app/Settings.ini"
grep -qx "DevRoot=$work/dev" "$app/Settings.ini"
text() { sed -n "/^\[$1\]/,/^\[/s/^$2=//p" "$app/Langs/English.ini" | head -1; }

"$simulator" --geo-port 0 --china-port 0 --global-port 0 --services-port 0 --download-port 0 \
  --data-dir "$work/data" --app-dir "$app" --ready-file "$work/ready" >"$work/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 200); do [ -s "$work/ready" ] && break; sleep 0.05; done
[ -s "$work/ready" ] || { echo "simulator did not start"; cat "$work/sim.log"; exit 1; }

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
