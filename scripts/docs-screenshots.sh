#!/usr/bin/env bash
# Renders the English windows with scripts/screenshots.sh and refreshes the few the README and the
# AppStream metainfo show, in docs/.
# Usage: scripts/docs-screenshots.sh   (UPDATEDECK_BUILD as for scripts/screenshots.sh)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
shots="$(mktemp -d)"
trap 'rm -rf "$shots"' EXIT
UPDATEDECK_SHOT_LANGUAGES=English bash "$here/scripts/screenshots.sh" "$shots"
# Rendered name -> name in docs/ (the names the README and the metainfo use).
while read -r rendered published; do
  cp "$shots/$rendered" "$here/docs/$published"
done <<'LIST'
login-English.png login.png
main-downloading-English.png main-during-run.png
main-checkboxes-English.png main-version-choice.png
LIST
ls -l "$here/docs"/*.png
