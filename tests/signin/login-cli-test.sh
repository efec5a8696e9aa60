#!/usr/bin/env bash
# updatedeck-cli login end to end against the services simulator: a linked scanner's serial with
# the password prompt answered, a card whose identity file holds the password, refusals, the
# account creation walking taken names, and usage errors. No password may appear in the output.
# Usage: login-cli-test.sh SIMULATOR CLI VIRTUAL_CARD VIRTUAL_SCANNER DIST_DIR
set -euo pipefail
simulator="$1" cli="$2" card_tool="$3" scanner="$4" dist="$5"
work="$(mktemp -d)"
sim_pid=""
scanner_pid=""
cleanup() {
  for pid in $scanner_pid $sim_pid; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "--- out"; cat "$work/out" || true; echo "--- err"; cat "$work/err" || true; exit 1; }

app="$work/app"
mkdir -p "$app"
cp -r "$dist/Langs" "$dist/Settings.ini" "$dist/Language.ini" "$app/"
printf '[Language]\nAppLanguageName=English\n' >"$app/SysConfig.ini"
# No scanner and no card yet: empty roots of our own.
sed -i "s|^SysRoot=.*|SysRoot=$work/sys|; s|^DevRoot=.*|DevRoot=$work/dev|; s|^MountInfo=.*|MountInfo=$work/none|" \
  "$app/Settings.ini"
grep -qx "DevRoot=$work/dev" "$app/Settings.ini"

"$simulator" --geo-port 0 --china-port 0 --global-port 0 --services-port 0 \
  --data-dir "$work/data" --app-dir "$app" --ready-file "$work/ready" \
  --taken Qinu978190000653 --taken 'Qinu978190000653?' >"$work/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 400); do
  [ -s "$work/ready" ] && break
  kill -0 "$sim_pid" 2>/dev/null || { cat "$work/sim.log"; exit 1; }
  sleep 0.05
done
[ -s "$work/ready" ] || { echo "simulator did not start"; cat "$work/sim.log"; exit 1; }

text() { sed -n "/^\[$1\]/,/^\[/s/^$2=//p" "$app/Langs/English.ini" | head -1; }
# login ARGS... : runs the command with no terminal, gives its exit status in $status.
login() {
  set +e
  "$cli" --app-dir "$app" login "$@" </dev/null >"$work/out" 2>"$work/err"
  status=$?
  set -e
  cat "$work/out" "$work/err" >>"$work/all"
}

# A linked scanner's serial: no stored password, so the prompt takes --password.
login --serial 968390000101 --password demo1234
[ "$status" = 0 ] || fail "linked serial: status $status"
grep -qx 'userName=demo' "$work/out" || fail "userName"
grep -qx 'userId=10001' "$work/out" || fail "userId"
login --serial 968390000101 --password demo1234 --json
[ "$status" = 0 ] || fail "--json: status $status"
[ "$(jq -r '"\(.userName) \(.userId)"' "$work/out")" = "demo 10001" ] || fail "--json"
! grep -q demo1234 "$work/out" || fail "the password was printed"

# The same without --password: the prompt reads one line from standard input, once.
set +e
echo wrong-password | "$cli" --app-dir "$app" login --serial 968390000101 >"$work/out" 2>"$work/err"
status=$?
set -e
cat "$work/out" "$work/err" >>"$work/all"
[ "$status" = 1 ] || fail "wrong password: status $status"
grep -qF "$(text RegisterDlg PwdError)" "$work/err" || fail "PwdError not shown"

# A card in a reader: its identity file holds the password, no prompt needed.
mount_point="$("$card_tool" "$work/card" --serial 978190000001 --password demo1234 --app-dir "$app")"
login --serial "978190000001($mount_point)"
[ "$status" = 0 ] || fail "card serial: status $status"
grep -qx 'userName=demo' "$work/out" || fail "card userName"

# Refusals of the product service and a malformed serial.
login --serial 978190000650
[ "$status" = 1 ] || fail "650: status $status"
grep -qF "$(text LoginDlg Unsold)" "$work/err" || fail "Unsold not shown"
login --serial 12345
[ "$status" = 1 ] || fail "short serial: status $status"
grep -qF "$(text LoginDlg SerlNoLenError)" "$work/err" || fail "SerlNoLenError not shown"

# No account yet: the account window's fields from the options.
login --serial 978190000653 --password new-pass
[ "$status" = 1 ] || fail "653 without e-mail: status $status"
grep -qF "$(text RegisterDlg RegExistEmptyInfo)" "$work/err" || fail "RegExistEmptyInfo not shown"
login --serial 978190000653 --password new-pass --email new@example.invalid
[ "$status" = 0 ] || fail "653: status $status"
grep -qx 'userName=Qinu978190000653AA' "$work/out" || fail "created name"

# Usage errors.
login
[ "$status" = 2 ] || fail "no serial and no scanner: status $status"
login --serial
[ "$status" = 2 ] || fail "missing value: status $status"
login --bogus x
[ "$status" = 2 ] || fail "unknown option: status $status"

# A scanner on the cable and no --serial: its serial number is signed in. The service knows no
# account for it, so one is made without a window, with the scanner's password.
"$scanner" --sys-root "$work/card/sys" --dev-root "$work/dev" --store "$work/store" \
  --identity "A1B2C3D4E5F60789,968390000102" >"$work/scanner.log" 2>&1 &
scanner_pid=$!
for _ in $(seq 200); do [ -e "$work/dev/ttyACM0" ] && break; sleep 0.05; done
login
[ "$status" = 0 ] || fail "scanner: status $status"
grep -qx 'userName=Qinu968390000102' "$work/out" || fail "account made for the scanner"
kill "$scanner_pid"; wait "$scanner_pid" 2>/dev/null || true; scanner_pid=""

# Nothing printed ever held a password.
if grep -qE 'demo1234|new-pass|wrong-password|A1B2C3D4E5F6' "$work/all"; then fail "a password was printed"; fi
# Nor a token the account service handed out.
for token in $(sed -n 's/.*"token" *: *"\([0-9a-f]*\)".*/\1/p' "$work/data/accounts.json"); do
  if grep -qF "$token" "$work/all"; then fail "a token was printed"; fi
done
echo "login CLI: all cases passed"
