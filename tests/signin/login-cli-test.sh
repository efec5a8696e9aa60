#!/usr/bin/env bash
# updatedeck-cli login end to end against the services simulator: a linked scanner's serial with
# the password known beforehand (--password, --password-stdin, --password-file) and the prompt,
# a card whose identity file holds the password, refusals, an empty serial box, the account
# creation walking taken names, and usage errors. No password may appear in the output.
# Usage: login-cli-test.sh SIMULATOR CLI VIRTUAL_CARD VIRTUAL_SCANNER DIST_DIR
set -euo pipefail
simulator="$1" cli="$2" card_tool="$3" scanner="$4" dist="$5"
work="$(mktemp -d)"
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/services-sim.sh"
scanner_pid=""
cleanup() {
  for pid in $scanner_pid; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  sim_stop
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "--- out"; cat "$work/out" || true; echo "--- err"; cat "$work/err" || true; exit 1; }

app="$work/app"
sim_app_folder "$dist" "$app"
# No scanner and no card yet: empty roots of our own.
sed -i "s|^SysRoot=.*|SysRoot=$work/sys|; s|^DevRoot=.*|DevRoot=$work/dev|; s|^MountInfo=.*|MountInfo=$work/none|" \
  "$app/Settings.ini"
grep -qx "DevRoot=$work/dev" "$app/Settings.ini"

sim_start "$simulator" "$work/ready" "$work/sim.log" --data-dir "$work/data" --app-dir "$app" \
  --taken Qinu978190000653 --taken 'Qinu978190000653?' --log-requests || exit 1

text() { sed -n "/^\[$1\]/,/^\[/s/^$2=//p" "$app/Langs/English.ini" | head -1; }
# login ARGS... : runs the command with no terminal, gives its exit status in $status.
login() { run_cli login "$@" </dev/null; }
# run_cli ARGS... : any command, standard input as the caller gives it.
run_cli() {
  set +e
  "$cli" --app-dir "$app" "$@" >"$work/out" 2>"$work/err"
  status=$?
  set -e
  cat "$work/out" "$work/err" >>"$work/all"
}
# The login requests the account service has taken so far.
logins() { grep -c 'POST /account/login$' "$work/sim.log" || true; }

printf 'demo1234\r\nsecond line\n' >"$work/password-file"
printf '\n' >"$work/empty-password-file"

# A linked scanner's serial (no stored password) with the password given beforehand, each way:
# the account service sees it in the first and only login request. A wrong one is refused
# once; the prompt then takes a line from standard input, and with none there that refusal is
# the answer. An empty --serial ("" below) is an empty serial box in every command: nothing
# goes to the account service.
# status | standard input | login requests | message (section/key) | arguments
cases=(
  '0||1||login --serial 968390000101 --password demo1234'
  '0|demo1234|1||login --serial 968390000101 --password-stdin'
  "0||1||login --serial 968390000101 --password-file $work/password-file"
  '1||1|RegisterDlg/PwdError|login --serial 968390000101 --password wrong-password'
  '0|demo1234|2||login --serial 968390000101 --password wrong-password'
  '1|wrong-password|2|RegisterDlg/PwdError|login --serial 968390000101'
  "1||1|RegisterDlg/PwdError|login --serial 968390000101 --password-file $work/empty-password-file"
  '1||0|LoginDlg/SerialNoEmpty|login --serial "" --password demo1234'
  '1||0|LoginDlg/SerialNoEmpty|catalogue --serial "" --password-stdin'
  "1||0|LoginDlg/SerialNoEmpty|download --serial \"\" --password demo1234 --card $work"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r want_status input want_logins key args <<<"$entry"
  read -ra words <<<"$args"
  for i in "${!words[@]}"; do [ "${words[$i]}" = '""' ] && words[i]=""; done
  before="$(logins)"
  if [ -n "$input" ]; then
    run_cli "${words[@]}" <<<"$input"
  else
    run_cli "${words[@]}" </dev/null
  fi
  requests=$(($(logins) - before))
  [ "$status" = "$want_status" ] || fail "'$args': status $status, want $want_status"
  [ "$requests" = "$want_logins" ] || fail "'$args': $requests login requests, want $want_logins"
  if [ -n "$key" ]; then
    grep -qF "$(text "${key%/*}" "${key#*/}")" "$work/err" || fail "'$args': $key not shown"
  fi
  if [ "$want_status" = 0 ]; then
    grep -qx 'userName=demo' "$work/out" || fail "'$args': userName"
    grep -qx 'userId=10001' "$work/out" || fail "'$args': userId"
  fi
done
# A password file others may read is still used, with a warning; one of the user's own alone
# gets none.
open_warning="$(text Cli PasswordFileOpen)"
open_warning="${open_warning%%\{1\}*}"
for mode in 644 600; do
  chmod "$mode" "$work/password-file"
  login --serial 968390000101 --password-file "$work/password-file"
  [ "$status" = 0 ] || fail "password file $mode: status $status"
  warned=0; grep -qF "$open_warning" "$work/err" && warned=1
  [ "$warned" = "$([ "$mode" = 644 ] && echo 1 || echo 0)" ] || fail "password file $mode: warning $warned"
done
login --serial 968390000101 --password demo1234 --json
[ "$status" = 0 ] || fail "--json: status $status"
[ "$(jq -r '"\(.userName) \(.userId)"' "$work/out")" = "demo 10001" ] || fail "--json"
! grep -q demo1234 "$work/out" || fail "the password was printed"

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

# --json when the command fails: still one document, with the status and the message shown.
login --serial 978190000650 --json
[ "$status" = 1 ] || fail "650 --json: status $status"
jq -e --arg unsold "$(text LoginDlg Unsold)" \
  '.status == 1 and any(.messages[]; contains($unsold))' "$work/out" >/dev/null ||
  fail "a failed login --json printed no document telling why"

# A mount point that is not UTF-8 comes out of --json escaped, never as a raw byte.
odd_card="$("$card_tool" "$work/odd" --app-dir "$app")"$'\xe9'
mkdir -p "$odd_card"
sed -i 's/TF\\040CARD /TF\\040CARD\\351 /' "$work/odd/mountinfo"
run_cli drives --json
[ "$status" = 0 ] || fail "drives --json: status $status"
iconv -f UTF-8 -t UTF-8 "$work/out" >/dev/null || fail "drives --json printed invalid UTF-8"
grep -qF 'TF CARD\\xE9' "$work/out" || fail "drives --json does not show the escaped mount point"

# Nothing printed ever held a password.
if grep -qE 'demo1234|new-pass|wrong-password|A1B2C3D4E5F6' "$work/all"; then fail "a password was printed"; fi
# Nor a token the account service handed out.
for token in $(sed -n 's/.*"token" *: *"\([0-9a-f]*\)".*/\1/p' "$work/data/accounts.json"); do
  if grep -qF "$token" "$work/all"; then fail "a token was printed"; fi
done
echo "login CLI: all cases passed"
