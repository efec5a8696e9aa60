#!/usr/bin/env bash
# updatedeck-cli's answers to wrong command lines, as a new user types them: the exit status 2
# and one localised sentence on standard error that names the word at fault. --help answers on
# standard output with status 0, before any required option is asked for.
# Usage: usage-test.sh UPDATEDECK_CLI DATA_DIR
set -uo pipefail
cli="$1"
data="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/app"
cp -r "$data/Langs" "$data/Language.ini" "$work/app/"
failures=0

# locale | status | standard error | arguments
cases=(
  "C|2|Unknown command bogus. Run updatedeck-cli --help to see the commands.|bogus"
  "C|2|Unknown option --bogus. Run updatedeck-cli --help to see the options.|--bogus drives"
  "C|2|Unknown command device bogus. Run updatedeck-cli --help to see the commands.|device bogus"
  "C|2|The option --folder is required.|device upgrade"
  "C|2|The option --folder is missing its value.|device upgrade --folder"
  "C|2|Unknown option --show-secrets. Run updatedeck-cli --help to see the options.|device upgrade --folder x --show-secrets"
  "C|2|The option --serial is required.|owner"
  "C|2|The option --serial is missing its value.|owner --serial"
  "C|2|The option --serial is missing its value.|login --serial --password x"
  "C|2|Unknown option --bogus. Run updatedeck-cli --help to see the options.|owner --serial 1 --bogus x"
  "C|2|Unexpected argument extra. Run updatedeck-cli --help to see what the command takes.|drives extra"
  "C|2|The option --card is required.|download --serial 968390000101"
  "C|2|Unknown option --json. Run updatedeck-cli --help to see the options.|languages --json"
  "zh_CN.UTF-8|2|必须提供选项 --folder。|device upgrade"
  "zh_CN.UTF-8|2|未知命令 bogus。运行 updatedeck-cli --help 查看可用命令。|bogus"
  "C|0||--help"
  "C|0||device upgrade --help"
  "C|0||download --help"
)

for entry in "${cases[@]}"; do
  IFS='|' read -r locale want_status want_err args <<<"$entry"
  # shellcheck disable=SC2086  # the arguments are words
  LC_ALL="$locale" "$cli" --app-dir "$work/app" $args >"$work/out" 2>"$work/err"
  status=$?
  err="$(cat "$work/err")"
  if [ "$status" != "$want_status" ] || [ "$err" != "$want_err" ]; then
    echo "FAIL: '$args' ($locale): status $status, want $want_status"
    echo "  stderr: $err"
    echo "  want:   $want_err"
    failures=$((failures + 1))
  fi
  if [ "$want_status" = 0 ] && ! grep -q '^Usage: updatedeck-cli' "$work/out"; then
    echo "FAIL: '$args' printed no usage on standard output"
    failures=$((failures + 1))
  fi
done

# A program folder that is not there is named in the sentence too.
LC_ALL=C "$cli" --app-dir "$work/none" drives >/dev/null 2>"$work/err"
status=$?
[ "$status" = 2 ] && grep -qF "The program folder $work/none does not exist." "$work/err" || {
  echo "FAIL: missing program folder: status $status, $(cat "$work/err")"
  failures=$((failures + 1))
}

# No command at all: how to give one, on standard error.
LC_ALL=C "$cli" --app-dir "$work/app" >"$work/out" 2>"$work/err"
status=$?
[ "$status" = 2 ] && [ ! -s "$work/out" ] && grep -q '^Usage: updatedeck-cli' "$work/err" || {
  echo "FAIL: no command: status $status"
  failures=$((failures + 1))
}

[ "$failures" = 0 ] || exit 1
echo "all usage cases passed"
