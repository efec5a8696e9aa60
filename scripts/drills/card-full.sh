#!/usr/bin/env bash
# card-full: a card holding an older install gets a newer one that does not fit: the card is a
# small tmpfs whose size falls anywhere between what the old install takes and what the new one
# would take. The run must end with the card-full message of the program's language and status
# 1, and leave every earlier file of the card intact (old, or already replaced by the new one as
# a whole), with nothing of the install left over. Lost: a run reported as a success, a missing
# message, a file neither old nor new, an old file gone, or a leftover. Needs the right to mount
# (root): without it the drill says so and fails. With DRILL_CARD_FS=exfat (card-full-exfat) the
# card is an exFAT image instead of the tmpfs.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
count="$1"
drill_prepare_editions "$2" || exit 1

used_kib() {
  df --output=used -k "$DRILL_CARD" | tail -n 1 | tr -d ' '
}

if ! drill_mount_card 65536 2>"$DRILL_SCRATCH/mount.err"; then
  echo "card-full needs a small file system, and mounting one was refused:" \
    "$(cat "$DRILL_SCRATCH/mount.err"); run it as root" >&2
  exit 1
fi
drill_fresh_card "$DRILL_SCRATCH/old-card"
old_kib=$(used_kib)
drill_fresh_card "$DRILL_SCRATCH/new-card"
new_kib=$(used_kib)
message="$(sed -n 's/^CardFull=//p' "$DRILL_APP/Langs/English.ini" | tr -d '\r')"
echo "old install: $old_kib KiB, new install: $new_kib KiB; expected message: $message"

# one_run RUN: the old install on a card of a random size between the two installs, then the
# new one.
one_run() {
  local run="$1" size_kib err status problems left
  size_kib=$((old_kib + 8 + RANDOM % (new_kib - old_kib - 8)))
  drill_mount_card "$size_kib" || return 1
  drill_fresh_card "$DRILL_SCRATCH/old-card"
  err="$DRILL_SCRATCH/run.err"
  drill_install "$err"
  status=$?
  drill_count_fault
  problems=""
  if drill_crashed "$status" "$err"; then
    drill_count_crash
    problems="crashed (status $status)"
  elif [ "$status" -ne 1 ]; then
    problems="ended with status $status"
  elif ! grep -qF "$message" "$err"; then
    problems="no card-full message"
  fi
  problems+="$(drill_old_or_new | sed -n 1,5p | tr '\n' ' ')"
  left="$(drill_leftovers "$DRILL_CARD" | tr '\n' ' ')"
  [ -n "$left" ] && problems+=" left over: $left"
  if [ -n "$problems" ]; then
    [[ "$problems" == crashed* ]] || drill_count_lost
    echo "run $run (card of $size_kib KiB): $problems"
    tail -n 5 "$err"
  else
    echo "run $run (card of $size_kib KiB): card-full message, earlier files intact"
  fi
}

drill_loop "$count" one_run
