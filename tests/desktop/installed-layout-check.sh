#!/usr/bin/env bash
# Installs the main component under a temporary prefix and runs the headless front-end from
# there with a fresh home folder: the shipped files are found under share/updatedeck, what the
# program writes goes to the user's data folder, and the component holds nothing of the tests
# or the simulators.
# Usage: installed-layout-check.sh BUILD_DIR
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" --component updatedeck >/dev/null

fail() { echo "FAILED: $*" >&2; exit 1; }
files="$(cd "$prefix" && find . -type f | sort)"
echo "$files"
for expected in ./bin/updatedeck ./bin/updatedeck-cli ./share/updatedeck/Language.ini \
    ./share/updatedeck/Settings.ini ./share/updatedeck/Langs/English.ini \
    ./share/applications/updatedeck.desktop ./share/icons/hicolor/scalable/apps/updatedeck.svg \
    ./share/metainfo/org.updatedeck.UpdateDeck.metainfo.xml ./lib/udev/rules.d/70-updatedeck.rules; do
  grep -qx -- "$expected" <<<"$files" || fail "$expected is not installed"
done
if grep -Ei 'test|bench|sim|virtual' <<<"$files"; then
  fail "the main component carries tests, benchmarks or simulators"
fi

before="$(cd "$prefix" && find . | sort)"
home="$work/home"
mkdir -p "$home"
run() { env -u XDG_DATA_HOME HOME="$home" LANG=C.UTF-8 "$prefix/bin/updatedeck-cli" "$@"; }
run languages | grep -q English || fail "languages does not list the shipped language files"
data="$home/.local/share/UpdateDeck"
[ -L "$data/Langs" ] && [ -L "$data/Settings.ini" ] || fail "shipped files are not linked into $data"

# The user's own Settings.ini is read in place of the shipped one: a mount table that is not
# there makes `drives` fail with the path named.
rm "$data/Settings.ini"
printf '[Device]\nMountInfo=%s/no-mountinfo\n' "$work" > "$data/Settings.ini"
if run drives 2>"$work/err"; then fail "drives ignored the user's Settings.ini"; fi
grep -q "no-mountinfo" "$work/err" || fail "drives did not read the user's Settings.ini: $(cat "$work/err")"
[ "$(cd "$prefix" && find . | sort)" = "$before" ] || fail "the program wrote under the prefix"
echo "installed layout check passed"
