#!/usr/bin/env bash
# Installs the updatedeck package, runs the headless front-end from the installed place as an
# ordinary user with a fresh home folder, and removes the package again, checking that it leaves
# nothing behind. Run as root, after scripts/package.sh.
# Usage: scripts/check-package.sh [updatedeck_*.deb]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
deb="${1:-$(ls "$here"/build-package/updatedeck_*.deb 2>/dev/null | head -n1)}"
if [ -z "$deb" ] || [ ! -f "$deb" ]; then
  echo "No package found: run bash scripts/package.sh first, or name the .deb." >&2
  exit 2
fi
deb="$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")"
if dpkg-query -W -f='${Status}' updatedeck 2>/dev/null | grep -q 'install ok installed'; then
  echo "updatedeck is installed already; remove it first (apt-get purge updatedeck)." >&2
  exit 2
fi

# Places the package writes to, and what they hold before it comes (caches that triggers
# rebuild are not the package's files).
places=(/usr/bin /usr/share/updatedeck /usr/share/applications /usr/share/metainfo
        /usr/share/icons/hicolor /usr/lib/udev/rules.d /usr/share/man/man1
        /usr/share/bash-completion/completions /etc)
snapshot() { { find "${places[@]}" -xdev 2>/dev/null || true; } | { grep -v '\.cache$' || true; } | sort; }
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"; apt-get purge -y -qq updatedeck >/dev/null 2>&1 || true' EXIT
snapshot > "$scratch/before"

echo "== installing $(basename "$deb")"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" >/dev/null
dpkg -L updatedeck | sort > "$scratch/files"
echo "== package files"
while read -r f; do [ -f "$f" ] && echo "$f"; done < "$scratch/files"

# An ordinary user: nobody, with a home folder no one has used.
chmod 755 "$scratch"  # the user must reach its home inside it
home="$scratch/home"
mkdir -p "$home"
chown nobody:nogroup "$home"
as_user() {
  setpriv --reuid=nobody --regid=nogroup --clear-groups \
    env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 "$@"
}
failed=0
run() {
  echo "== $*"
  if ! as_user "$@"; then
    echo "FAILED: $*" >&2
    failed=1
  fi
}
run updatedeck-cli --help
run updatedeck-cli languages
run updatedeck-cli drives
# The manual pages and the completion where man and bash look for them.
for page in updatedeck updatedeck-cli; do
  [ -f "/usr/share/man/man1/$page.1" ] || { echo "FAILED: no manual page $page.1" >&2; failed=1; }
done
if command -v man >/dev/null; then
  if found="$(man -w updatedeck-cli)"; then
    echo "== man -w updatedeck-cli: $found"
  else
    echo "FAILED: man does not find updatedeck-cli" >&2
    failed=1
  fi
fi
completion=/usr/share/bash-completion/completions/updatedeck-cli
if ! bash -c "source $completion && complete -p updatedeck-cli" >/dev/null; then
  echo "FAILED: no bash completion for updatedeck-cli" >&2
  failed=1
fi
echo "== the user's data folder"
ls -l "$home/.local/share/UpdateDeck" || failed=1

echo "== removing"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq updatedeck >/dev/null
snapshot > "$scratch/after"
if ! diff "$scratch/before" "$scratch/after"; then
  echo "FAILED: the package left files behind (or took some away)" >&2
  failed=1
fi
[ "$failed" = 0 ] && echo "== package check passed"
exit "$failed"
