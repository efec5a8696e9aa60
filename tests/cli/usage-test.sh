#!/usr/bin/env bash
# updatedeck-cli's answers to wrong command lines, as a new user types them: the exit status 2
# and one localised sentence on standard error that names the word at fault. --help answers on
# standard output with status 0, before any required option is asked for. A password file that
# cannot be read is refused before anything goes out, so these cases need no services.
# Usage: usage-test.sh UPDATEDECK_CLI DATA_DIR
set -uo pipefail
cli="$1"
data="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# A program folder in English and one in Chinese, the language stored as the login window stores it.
for language in English Chinese; do
  mkdir -p "$work/$language"
  cp -r "$data/Langs" "$data/Language.ini" "$work/$language/"
  printf '[Language]\nAppLanguageName=%s\nPickedByHand=1\n' "$language" >"$work/$language/SysConfig.ini"
done
failures=0

# language | status | standard error | arguments
cases=(
  "English|2|Unknown command bogus. Run updatedeck-cli --help to see the commands.|bogus"
  "English|2|Unknown option --bogus. Run updatedeck-cli --help to see the options.|--bogus drives"
  "English|2|Unknown command device bogus. Run updatedeck-cli --help to see the commands.|device bogus"
  "English|2|The option --folder is required.|device upgrade"
  "English|2|The option --folder is missing its value.|device upgrade --folder"
  "English|2|Unknown option --show-secrets. Run updatedeck-cli --help to see the options.|device upgrade --folder x --show-secrets"
  "English|2|The option --serial is required.|owner"
  "English|2|The option --serial is missing its value.|owner --serial"
  "English|2|The option --serial is missing its value.|login --serial --password x"
  "English|2|The option --serial is missing its value.|catalogue --serial --json"
  "English|2|Unknown option --bogus. Run updatedeck-cli --help to see the options.|owner --serial 1 --bogus x"
  "English|2|Unexpected argument extra. Run updatedeck-cli --help to see what the command takes.|drives extra"
  "English|2|The option --card is required.|download --serial 968390000101"
  "English|2|The option --card is required.|verify --json"
  "English|2|The option --card is missing its value.|verify --card"
  "English|2|Unknown option --json. Run updatedeck-cli --help to see the options.|languages --json"
  "English|2|Unexpected argument --password-stdin. Run updatedeck-cli --help to see what the command takes.|login --password x --password-stdin"
  "English|2|Unexpected argument --password-file. Run updatedeck-cli --help to see what the command takes.|catalogue --password-stdin --password-file f"
  "English|2|Unexpected argument --password-file. Run updatedeck-cli --help to see what the command takes.|download --serial 1 --card c --password x --password-file f"
  "English|2|The option --password-file is missing its value.|login --password-file"
  "English|2|The password file /nonexistent/password cannot be read.|login --serial 968390000101 --password-file /nonexistent/password"
  "English|2|The password file / cannot be read.|catalogue --serial 968390000101 --password-file /"
  "Chinese|2|无法读取密码文件 /nonexistent/password。|download --serial 968390000101 --card c --password-file /nonexistent/password"
  "Chinese|2|必须提供选项 --folder。|device upgrade"
  "Chinese|2|未知命令 bogus。运行 updatedeck-cli --help 查看可用命令。|bogus"
  "Chinese|2|选项 --serial 缺少参数值。|owner --serial"
  "English|2|Unknown option --bogus. Run updatedeck-cli --help to see the options.|doctor --bogus"
  "English|2|Unexpected argument extra. Run updatedeck-cli --help to see what the command takes.|doctor extra"
  "English|0||--help"
  "English|0||device upgrade --help"
  "English|0||download --help"
)

for entry in "${cases[@]}"; do
  IFS='|' read -r language want_status want_err args <<<"$entry"
  # shellcheck disable=SC2086  # the arguments are words
  "$cli" --app-dir "$work/$language" $args >"$work/out" 2>"$work/err"
  status=$?
  err="$(cat "$work/err")"
  if [ "$status" != "$want_status" ] || [ "$err" != "$want_err" ]; then
    echo "FAIL: '$args' ($language): status $status, want $want_status"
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
"$cli" --app-dir "$work/English" >"$work/out" 2>"$work/err"
status=$?
[ "$status" = 2 ] && [ ! -s "$work/out" ] && grep -q '^Usage: updatedeck-cli' "$work/err" || {
  echo "FAIL: no command: status $status"
  failures=$((failures + 1))
}

[ "$failures" = 0 ] || exit 1
echo "all usage cases passed"
