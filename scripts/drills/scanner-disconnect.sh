#!/usr/bin/env bash
# The virtual scanner hangs up at a random chunk of a firmware upgrade and goes away; it comes back
# as a scanner that starts afresh from what it had stored. The interrupted run must fail, the next
# one must resume (the files the scanner had checked are not sent again) and the scanner must end
# with exactly the package's files.
#
#   scanner-disconnect.sh COUNT BUILD_DIR
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
count="$1"
drill_setup "$2"

app="$DRILL_SCRATCH/app"
drill_app_folder "$app"
sed -i "s|^SysRoot=.*|SysRoot=$DRILL_SCRATCH/sys|; s|^DevRoot=.*|DevRoot=$DRILL_SCRATCH/dev|" \
  "$app/Settings.ini"
chunk=4096

# A package of four files whose sizes are not multiples of the chunk size.
make_package() {
  local folder="$1" name
  rm -rf "$folder"
  mkdir -p "$folder"
  echo "package index $RANDOM" >"$folder/INDEX.TXT"
  for name in BOOT.BIN FIRMWARE.BIN FONTS.DAT; do
    head -c $((5000 + RANDOM % 20000)) /dev/urandom >"$folder/$name"
  done
}

package_chunks() {
  local total=0 size
  for file in "$1"/*; do
    size="$(stat -c %s "$file")"
    total=$((total + (size + chunk - 1) / chunk))
  done
  echo "$total"
}

# The modification times of the files the scanner had checked when the link went down.
checked_files() {
  local store="$1"
  [ -f "$store/upgrade.state" ] || return 0
  tail -n +4 "$store/upgrade.state" | while read -r name; do
    [ -n "$name" ] && echo "$name $(stat -c %y "$store/files/$name")"
  done
}

# scanner LOG [OPTION...]: the virtual scanner on the run's store, ending at a hang-up; true once
# its port is announced.
scanner() {
  local log="$1"
  shift
  drill_spawn "$log" "$DRILL_TOOLS/virtual-scanner" --sys-root "$DRILL_SCRATCH/sys" \
    --dev-root "$DRILL_SCRATCH/dev" --store "$work/store" --replug-ms -1 "$@"
  drill_wait_for_path "$DRILL_SCRATCH/dev/ttyACM0"
}

upgrade() {
  timeout 120 "$DRILL_DIST/updatedeck-cli" --app-dir "$app" device upgrade --folder "$1" \
    >"$2" 2>&1
}

# one_run RUN: an upgrade the scanner hangs up on, then one with the scanner back.
one_run() {
  local run="$1" chunks after first_scanner first before scanner second after_run
  work="$DRILL_SCRATCH/run$run"
  mkdir -p "$work"
  make_package "$work/package"
  chunks="$(package_chunks "$work/package")"
  after=$((RANDOM % (chunks - 1)))
  scanner "$work/scanner.log" --disconnect-after "$after" || {
    echo "run $run: the scanner did not come up"
    return 1
  }
  first_scanner=$!
  drill_count_fault
  upgrade "$work/package" "$work/first.log"
  first=$?
  drill_stop "$first_scanner"
  before="$(checked_files "$work/store")"
  scanner "$work/scanner2.log" || {
    echo "run $run: the scanner did not come back"
    return 1
  }
  scanner=$!
  upgrade "$work/package" "$work/second.log"
  second=$?
  after_run="$(while read -r name stamp; do
    [ -n "$name" ] && echo "$name $(stat -c %y "$work/store/files/$name" 2>/dev/null)"
  done <<<"$before")"
  kill -0 "$scanner" 2>/dev/null || { echo "run $run: the scanner ended"; drill_count_crash; }
  drill_stop "$scanner"
  if drill_crashed "$first" "$work/first.log" || drill_crashed "$second" "$work/second.log" ||
    drill_crashed 0 "$work/scanner.log" "$work/scanner2.log"; then
    echo "run $run: crash (statuses $first, $second)"
    drill_count_crash
  elif [ "$first" -eq 0 ]; then
    echo "run $run: the interrupted upgrade reported success"
    drill_count_lost
  elif [ "$second" -ne 0 ] || ! drill_same_tree "$work/package" "$work/store/files" ||
    [ -e "$work/store/upgrade.state" ]; then
    echo "run $run: the scanner does not hold the package after the second run"
    tail -n 5 "$work/second.log"
    drill_count_lost
  elif [ "$before" != "$after_run" ]; then
    echo "run $run: checked files were sent again instead of resuming"
    drill_count_lost
  else
    echo "run $run: hung up after $after of $chunks chunks; resumed with $(echo "$before" | grep -c .) file(s) kept"
  fi
  rm -rf "$work"
}

drill_loop "$count" one_run
