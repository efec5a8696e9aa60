#!/usr/bin/env bash
# Quit in the desktop program (its main window driven offscreen by updatedeck-drill-driver):
# odd runs press Quit at a random moment of the history prefetch, even runs at a random moment
# of a card download, where a run keeps Quit disabled and the process then ends as Quit ends it
# (_Exit(1)). Either way the status is 1 and nothing is left half-written: the program folder's
# INI files whole, no temporary file left behind, every file on the card the new one or absent.
# After a download run is ended, the next run completes and clears what the ended one left.
#
#   quit.sh COUNT BUILD_DIR
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
count="$1"

if ! drill_window_base "$2"; then
  drill_report 0 0 0 1
  exit 1
fi

# inis_whole APP: every INI file the program writes in its folder (all but the shipped language
# files) reads as INI lines to its end.
inis_whole() {
  local file
  while IFS= read -r file; do
    if sed '1s/^\xEF\xBB\xBF//' "$file" |
      grep -qvE '^(\[[^]]*\]|[^=]*=.*|;.*|#.*|[[:space:]]*)'$'\r''?$'; then
      echo "not INI lines: $file"
      return 1
    fi
  done < <(find "$1" -name '*.ini' ! -path "$1/Langs/*")
}

# card_consistent CARD: every file on the card is the reference's (new) one; a missing file
# is the old state of an empty card. A half-filled unpacking folder is what the next run clears.
card_consistent() {
  local file
  while IFS= read -r file; do
    cmp -s "$1/$file" "$DRILL_REFERENCE/$file" || { echo "differs: $file"; return 1; }
  done < <(cd "$1" && find . -name '.unpack-*' -prune -o -type f ! -name '.udtmp-*' -print)
}

# one_run RUN: odd runs quit during the prefetch, even runs during a card download.
one_run() {
  local run="$1" work="$DRILL_SCRATCH/run$1" card moment after status problem left what next
  card="$(drill_fresh_run "$work")"
  if [ $((run % 2)) -eq 1 ]; then
    moment=prefetch
    after=$((RANDOM % 800))
  else
    moment=download
    after=$((RANDOM % 1500))
  fi
  drill_count_fault
  drill_drive "$work/driver.log" --app-dir "$work/app" --quit "$moment" --after-ms "$after"
  status=$?
  problem=""
  if drill_crashed "$status" "$work/driver.log"; then
    echo "run $run ($moment after $after ms): crash (status $status)"
    tail -n 20 "$work/driver.log"
    drill_count_crash
    rm -rf "$work"
    return 0
  fi
  [ "$status" -eq 1 ] || problem="status $status instead of 1"
  [ -z "$problem" ] && ! inis_whole "$work/app" >"$work/check.log" && problem="$(cat "$work/check.log")"
  [ -z "$problem" ] && ! card_consistent "$card" >"$work/check.log" && problem="$(cat "$work/check.log")"
  if [ -z "$problem" ] && [ "$moment" = prefetch ]; then
    left="$(drill_half_written "$work/app")"
    [ -n "$left" ] && problem="left behind: $left"
  fi
  what="$(grep -E '^(quit|download ended|quit refused)' "$work/driver.log" | tail -n 1)"
  if [ -z "$problem" ] && [ "$moment" = download ]; then
    # The next run completes and clears what this one left.
    drill_drive "$work/next.log" --app-dir "$work/app" --quit finish
    next=$?
    if drill_crashed "$next" "$work/next.log"; then
      echo "run $run: the next run crashed (status $next)"
      drill_count_crash
      rm -rf "$work"
      return 0
    fi
    if [ "$next" -ne 1 ] || ! grep -q '^download ended' "$work/next.log"; then
      problem="the next run did not complete (status $next)"
    elif ! drill_same_tree "$card" "$DRILL_REFERENCE"; then
      problem="the card differs from a complete run's after the next run"
    elif [ -n "$(drill_half_written "$work/app")$(drill_half_written "$card")" ]; then
      problem="left behind after the next run: $(drill_half_written "$work/app") $(drill_half_written "$card")"
    fi
  fi
  if [ -n "$problem" ]; then
    echo "run $run ($moment after $after ms): $problem"
    tail -n 5 "$work/driver.log"
    drill_count_lost
  else
    echo "run $run ($moment after $after ms): ${what:-ended}, status $status; nothing half-written"
  fi
  rm -rf "$work"
}

drill_loop "$count" one_run
