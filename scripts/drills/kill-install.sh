#!/usr/bin/env bash
# kill-install: a card holding an older install gets a newer one, and the command line is killed
# (SIGKILL) at a random moment of its card work: while it unpacks onto the card, merges into the
# scanner's folder, reads back, or fetches the next package. Then it runs again. After the kill
# every file in place on the card must be the old one or the new one, never partial, and every
# old file still there; the second run must complete and leave the card exactly as an
# uninterrupted install does. Lost: any of that not holding, or a temporary entry the kill left
# that the second run did not clean away.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
count="$1"
drill_prepare_editions "$2" || exit 1

# start_install LOG [K]: a run in the background ($pid), returning once the card work of its
# K-th package (default 1) begins, or once it ended.
start_install() {
  # Started as a command of its own (not through drill_download), so that $! is the program.
  "$DRILL_DIST/updatedeck-cli" --app-dir "$DRILL_APP" download --serial "$DRILL_DEMO_SERIAL" \
    --password "$DRILL_DEMO_PASSWORD" --card "$DRILL_CARD" </dev/null >/dev/null 2>"$1" &
  pid=$!
  until [ "$(grep -c "copying to the card" "$1" 2>/dev/null)" -ge "${2:-1}" ] ||
    ! kill -0 "$pid" 2>/dev/null; do
    sleep 0.005
  done
}

# The card work of a package lasts from its "copying to the card" until the next line of the
# run (the next package's download, or the end); a kill falls at a random moment of the card
# work of a random package, up to the longest such work of an uninterrupted run.
drill_fresh_card "$DRILL_SCRATCH/old-card"
drill_download "$DRILL_APP" "$DRILL_CARD" 2>&1 >/dev/null |
  while IFS= read -r line; do echo "$EPOCHREALTIME $line"; done >"$DRILL_SCRATCH/window.log"
read -r packages window_ms < <(python3 -c '
import sys
lines = [l.split(" ", 1) for l in open(sys.argv[1])]
works = []
for i, (at, text) in enumerate(lines):
    if "copying to the card" in text:
        after = next((float(t) for t, x in lines[i + 1:] if "copying to the card" not in x),
                     float(lines[-1][0]))
        works.append(after - float(at))
print(len(works), max(20, int(max(works or [0]) * 1000)))
' "$DRILL_SCRATCH/window.log")
echo "$packages packages; the longest card work of an uninterrupted run: $window_ms ms"

leftover_runs=0

# one_run RUN: a kill at a random moment of the new install over the old one, then a run again.
one_run() {
  local run="$1" package delay_ms killed_err again_err killed first_status problems left status
  local crashed what
  drill_fresh_card "$DRILL_SCRATCH/old-card"
  package=$((RANDOM % packages + 1))
  delay_ms=$((RANDOM % window_ms))
  killed_err="$DRILL_SCRATCH/killed.err"
  again_err="$DRILL_SCRATCH/again.err"
  start_install "$killed_err" "$package"
  sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
  killed=no
  if kill -KILL "$pid" 2>/dev/null; then killed=yes; fi
  { wait "$pid"; } 2>/dev/null
  first_status=$?
  problems=""
  left=""
  if [ "$killed" = yes ]; then
    drill_count_fault
    problems="$(drill_old_or_new | sed -n 1,5p | tr '\n' ' ')"
    left="$(drill_leftovers "$DRILL_CARD" | sed 's|\.udtmp-[a-z0-9]*$|.udtmp-*|' | sort -u |
      tr '\n' ' ')"
    [ -n "$left" ] && leftover_runs=$((leftover_runs + 1))
    first_status=0  # the kill's own status
  elif [ "$first_status" -ne 0 ]; then
    problems="the run ended before the kill and failed (status $first_status)"
  fi
  drill_install "$again_err"
  status=$?
  crashed=no
  if drill_crashed "$first_status" "$killed_err" || drill_crashed "$status" "$again_err"; then
    crashed=yes
    drill_count_crash
  fi
  if [ "$status" -ne 0 ]; then
    problems+="${problems:+; }the run after the kill failed (status $status)"
  elif drill_sums "$DRILL_CARD" >"$DRILL_SCRATCH/after.sums" &&
    ! cmp -s "$DRILL_SCRATCH/after.sums" "$DRILL_SCRATCH/new.sums"; then
    problems+="${problems:+; }the next run left the card unlike an uninterrupted install: "
    problems+="$(diff "$DRILL_SCRATCH/after.sums" "$DRILL_SCRATCH/new.sums" | grep '^[<>]' |
      sed -n 1,5p | tr '\n' ' ')"
  fi
  what="killed $delay_ms ms into the card work of package $package${left:+, leaving $left}"
  [ "$killed" = no ] && what="ended before the kill at $delay_ms ms"
  if [ -n "$problems" ]; then
    drill_count_lost
    echo "run $run ($what): $problems"
    tail -n 3 "$again_err"
  elif [ "$crashed" = yes ]; then
    echo "run $run ($what): crashed"
    tail -n 20 "$killed_err" "$again_err"
  else
    echo "run $run ($what): old or new files only; the next run completed"
  fi
}

leftover_summary() {
  echo "kills that left temporary entries on the card: $leftover_runs of $DRILL_FAULTS"
}

drill_loop "$count" one_run leftover_summary
