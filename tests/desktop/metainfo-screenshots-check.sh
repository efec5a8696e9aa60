#!/usr/bin/env bash
# Every screenshot the AppStream metainfo and the README name must be one kept in docs/.
# Usage: metainfo-screenshots-check.sh SOURCE_DIR
set -euo pipefail
src="$1"
missing=0
names="$(grep -o '@UPDATEDECK_SCREENSHOT_URL@/[^<]*' "$src/data/desktop/updatedeck.metainfo.xml.in" |
  sed 's|.*/||'; grep -o 'src="docs/[^"]*"' "$src/README.md" | sed 's|src="docs/||; s|"$||')"
[ -n "$names" ] || { echo "no screenshots named" >&2; exit 1; }
for name in $names; do
  if [ ! -s "$src/docs/$name" ]; then
    echo "named but not in docs/: $name" >&2
    missing=1
  fi
done
exit "$missing"
