#!/usr/bin/env bash
# Fault drills: each drill injects one kind of fault into a real run on the bundled simulators,
# COUNT times, and checks afterwards that nothing was lost or damaged.
#
#   bash scripts/drills.sh [COUNT] [DRILL...]      (COUNT defaults to 20; all drills by default)
#
# A drill is scripts/drills/NAME.sh (files named lib* are shared helpers), called as `NAME.sh COUNT BUILD_DIR`. Its last line on
# standard output is `runs=R faults=F lost=L crashes=C`; it exits non-zero when L or C is not 0.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
count="${1:-20}"
shift || true
build_dir="${UPDATEDECK_BUILD:-$here/build}"
if [ -z "${UPDATEDECK_DRILLS_NO_BUILD:-}" ]; then
  bash "$here/scripts/install-deps.sh"
  bash "$here/scripts/build.sh" "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DUPDATEDECK_TESTS=OFF
fi
export no_proxy="127.0.0.1,localhost${no_proxy:+,$no_proxy}"
export NO_PROXY="127.0.0.1,localhost${NO_PROXY:+,$NO_PROXY}"

drills=("$@")
if [ "${#drills[@]}" -eq 0 ]; then
  for file in "$here"/scripts/drills/*.sh; do
    name="$(basename "$file" .sh)"
    case "$name" in lib*) ;; *) drills+=("$name") ;; esac
  done
fi

summary=()
status=0
for drill in "${drills[@]}"; do
  script="$here/scripts/drills/$drill.sh"
  if [ ! -f "$script" ]; then
    echo "No such drill: $drill" >&2
    exit 2
  fi
  echo "== drill $drill ($count runs)"
  log="$(mktemp)"
  if bash "$script" "$count" "$build_dir" | tee "$log"; then :; else status=1; fi
  summary+=("$(printf '%-22s %s' "$drill" "$(tail -n 1 "$log")")")
  rm -f "$log"
done

echo
echo "drill                  figures"
printf '%s\n' "${summary[@]}"
exit "$status"
