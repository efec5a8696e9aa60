#!/usr/bin/env bash
# `updatedeck-cli download --card` onto an exFAT card (an image on a loop device mounted with
# exfat-fuse) that is pulled while the run waits for its second package: the FUSE mount is
# detached lazily, as when the card leaves its reader. The run must stop at once with the
# card-removed message and status 1, without a try more; the card, put back, must hold every file
# of the earlier install as it was, and a run after that must complete. Skipped (status 77) where
# the machine cannot make an exFAT card.
# Usage: download-card-pulled-test.sh SIMULATOR CLI VIRTUAL_CARD DIST_DIR
set -euo pipefail
simulator="$1" cli="$2" virtual_card="$3" dist="$4"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../scripts/drills/lib-exfat.sh"
source "$here/../../scripts/lib/services-sim.sh"
missing="$(drill_exfat_missing)"
if [ -n "$missing" ]; then
  echo "skipped: an exFAT card cannot be made here: $missing"
  exit 77
fi

work="$(mktemp -d)"
card=""
cleanup() {
  sim_stop
  wait 2>/dev/null
  [ -n "$card" ] && drill_exfat_unmount "$work/card.img" "$card"
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/app"
cp -r "$dist/Langs" "$dist/Settings.ini" "$dist/Language.ini" "$work/app/"
# The card is pulled while a package downloads: kept packages would leave nothing to download.
sed -i 's/^MaxBytes=.*/MaxBytes=0/' "$work/app/Settings.ini"
grep -qx "MaxBytes=0" "$work/app/Settings.ini" || { echo "the store was not turned off"; exit 1; }
printf '[Language]\nAppLanguageName=English\nPickedByHand=1\n' > "$work/app/SysConfig.ini"
# Every package is held back a while before it is sent: the moment to pull the card.
sim_start "$simulator" "$work/ready" "$work/sim.log" --fault download:delay=800 \
  --data-dir "$work/data" --app-dir "$work/app" || exit 1
card="$("$virtual_card" "$work/machine" --app-dir "$work/app")"
drill_exfat_mount "$work/card.img" 65536 "$card"

fail() { echo "$1"; echo "errors:"; tail -n 30 "$work/err.txt"; exit 1; }
download() {
  "$cli" --app-dir "$work/app" download --serial 968390000105 --password demo1234 \
    --card "$card" </dev/null >"$work/out.txt" 2>"$work/err.txt"
}
sums() { (cd "$card" && find . -type f ! -name QUENTARO.ini -print0 | sort -z | xargs -0 -r md5sum); }

download || fail "the first install failed"
sums >"$work/first.sums"
[ "$(wc -l <"$work/first.sums")" -gt 1 ] || fail "the first install left nothing on the card"

# The second run: the card goes once the first package is on it and the next one is asked for.
"$cli" --app-dir "$work/app" download --serial 968390000105 --password demo1234 \
  --card "$card" </dev/null >"$work/out.txt" 2>"$work/err.txt" &
run_pid=$!
pulled=no
for _ in $(seq 600); do
  if sed -n '/copying to the card/,$p' "$work/err.txt" | grep -q "downloading"; then
    umount -l "$card"
    pulled=yes
    break
  fi
  kill -0 "$run_pid" 2>/dev/null || break
  sleep 0.05
done
status=0
wait "$run_pid" || status=$?
[ "$pulled" = yes ] || fail "the run never asked for a second package"
[ "$status" = 1 ] || fail "the run with the card pulled ended with status $status"
message="$(sed -n 's/^CardRemoved=//p' "$work/app/Langs/English.ini")"
grep -qF "$message" "$work/err.txt" || fail "no card-removed message"
# Each try of a package starts with a line that names the row and "downloading" alone.
tries="$(tr '\r' '\n' <"$work/err.txt" | sed -n '/copying to the card/,$p' | grep -c 'downloading$' || true)"
[ "$tries" = 1 ] || fail "the package after the pull was asked for $tries times"
echo "the pulled card's run: status $status, the card-removed message, no try more"

# The card back in its reader: the earlier install intact, then a run completes on it.
drill_exfat_unmount "$work/card.img" "$card" || fail "the file system's process did not end"
fsck.exfat -n "$work/card.img" >"$work/fsck.txt" 2>&1 || { cat "$work/fsck.txt"; fail "fsck"; }
drill_exfat_remount "$work/card.img" "$card"
(cd "$card" && md5sum --quiet -c "$work/first.sums") || fail "earlier files lost or changed"
download || fail "the run with the card put back failed"
sums | cmp -s - "$work/first.sums" || fail "the run after the card came back left other files"
[ -z "$(cd "$card" && find . -name '.unpack-*' -o -name '.udtmp-*' -o -path ./TQ_CORE)" ] ||
  fail "the run after the card came back left temporary entries"
echo "the card put back held the earlier install, and the next run completed"
