#!/usr/bin/env bash
# The manual pages and the bash completion against updatedeck-cli's own help: every command and
# every option of every command is in the manual page and is completed after that command;
# folders are offered after an option that takes one, files after one that takes a file.
# Usage: docs-test.sh UPDATEDECK_CLI MAN_DIR
set -uo pipefail
cli="$(realpath "$1")"
man_dir="$(realpath "$2")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for page in updatedeck.1 updatedeck-cli.1; do
  [ -s "$man_dir/$page" ] || { echo "FAIL: no $man_dir/$page"; exit 1; }
done
# The page's text with roff's escapes of dashes and fonts undone.
sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' "$man_dir/updatedeck-cli.1" >"$work/page"
for section in SYNOPSIS DESCRIPTION "EXIT STATUS" ENVIRONMENT FILES; do
  grep -q "^\.SH \"\?$section" "$work/page" || fail "manual page has no $section section"
done
for variable in UPDATEDECK_TRACE XDG_DATA_HOME http_proxy; do
  grep -q "$variable" "$work/page" || fail "manual page does not name $variable"
done
grep -q -- "--app-dir" <(sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' "$man_dir/updatedeck.1") ||
  fail "updatedeck.1 does not name --app-dir"

# items SECTION_HEADING: the first line of every item (the line after .TP) under that .SH or .SS
# heading, up to the next heading.
items() {
  awk -v heading="$1" '
    /^\.S[HS] / { inside = ($0 == heading); next }
    inside && taken { print; taken = 0; next }
    inside && /^\.TP/ { taken = 1 }
  ' "$work/page"
}
# has_item SECTION_HEADING NAME: whether an item of that section starts with NAME as a word
# (an option may follow its short form, as in "-h, --help").
has_item() {
  items "$1" | grep -qE -- "^(-[a-z], )?$2( |,|$)"
}

# complete WORDS...: what the completion offers for the last word.
complete_words() {
  bash -c '
    source "$0"
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    _updatedeck_cli
    printf "%s\n" "${COMPREPLY[@]}"
  ' "$man_dir/updatedeck-cli.bash" "$@"
}

# option_names HELP: the options a help lists under "Options:" (not those its texts mention).
option_names() {
  sed -n '/^Options:/,/^$/p' <<<"$1" | grep -oE '^ +(-[a-z],)?--[a-z-]+' | grep -oE -- '--[a-z-]+'
}

# check_command WORDS...: the command named by WORDS (none: the program) against its --help.
check_command() {
  local help options option sub
  help="$("$cli" "$@" --help)" || { fail "$* --help failed"; return; }
  options="$(option_names "$help")"
  [ -n "$options" ] || fail "no options in the help of '$*'"
  local offered
  offered="$(complete_words updatedeck-cli "$@" --)"
  for option in $options; do
    # --help is one option of every command, told once under OPTIONS.
    [ "$option" = --help ] || has_item ".SS \"Options of $*:\"" "$option" ||
      fail "manual page lacks $option under the options of '$*'"
    grep -qxF -- "$option" <<<"$offered" || fail "completion of '$*' lacks $option"
  done
  # The commands of this command, from the list in its help.
  local subs
  subs="$(sed -n '/^Subcommands:/,/^$/p' <<<"$help" | grep -oE '^  [a-z]+' | tr -d ' ')"
  offered="$(complete_words updatedeck-cli "$@" "")"
  for sub in $subs; do
    has_item '.SS "Commands:"' "$* $sub" || fail "manual page lacks the command $* $sub"
    grep -qxF "$sub" <<<"$offered" || fail "completion of '$*' lacks the command $sub"
    check_command "$@" "$sub"
  done
}

# The program's help lists its commands under "Commands:", "device info" as well as "login".
top_help="$("$cli" --help)"
commands="$(sed -n '/^Commands:/,/^$/p' <<<"$top_help" | grep -oE '^  [a-z]+' | sort -u)"
[ "$(wc -w <<<"$commands")" -ge 8 ] || fail "the help lists too few commands: $commands"
for option in $(option_names "$top_help"); do
  has_item ".SH OPTIONS" "$option" || fail "manual page lacks the program's option $option"
done
offered="$(complete_words updatedeck-cli "")"
for command in $commands; do
  grep -qxF "$command" <<<"$offered" || fail "completion lacks the command $command"
  has_item '.SS "Commands:"' "$command" || fail "manual page lacks the command $command"
  check_command "$command"
done

# Folders after an option that takes one; nothing after a value option that does not; an
# option's value is not taken for a command.
mkdir -p "$work/folders/alpha" && touch "$work/folders/afile"
cd "$work/folders" || exit 1
for words in "device upgrade --folder" "download --card" "--app-dir"; do
  # shellcheck disable=SC2086  # the words are words
  got="$(complete_words updatedeck-cli $words a)"
  [ "$got" = "alpha" ] || fail "'$words a' completes to '$got', not the folder alpha"
done
# Files and folders after an option that takes a file.
got="$(complete_words updatedeck-cli login --password-file a | sort | tr '\n' ' ')"
[ "$got" = "afile alpha " ] || fail "'login --password-file a' completes to '$got', not afile and alpha"
got="$(complete_words updatedeck-cli owner --serial "")"
[ -z "$got" ] || fail "'owner --serial' completes to '$got'"
got="$(complete_words updatedeck-cli --app-dir /tmp device u)"
[ "$got" = "upgrade" ] || fail "'--app-dir /tmp device u' completes to '$got'"

[ "$failures" = 0 ] || exit 1
echo "manual pages and completion cover every option"
