#!/usr/bin/env bash
# The card's side of a card-mode download run on a real SD-card file system: diagnostic
# packages installed onto an exFAT image (a loop device mounted with exfat-fuse) as the run
# installs them, against `cp -r` of the same unpacked tree followed by `sync` onto a fresh image
# of the same size, in one run. Prints the bytes the file system was asked to write (the FUSE
# process's wchar in /proc/PID/io) per installed byte, and the wall time, for both.
# Goals: at most 1.1 written bytes per installed byte; at most 1.2 times the time of cp + sync.
# The FUSE process hands every byte read from the card to the kernel with a write to /dev/fuse,
# so its wchar also counts the install's read-back (each installed byte once); the script prints
# wchar without those replies, and the bytes the loop device took (the card's own writes).
# Needs root, /dev/fuse, a free loop device, exfatprogs and exfat-fuse.
# Usage: bench/card-install.sh [PACKAGES [FILES_PER_PACKAGE [KIB_PER_FILE]]]
#   (default 6 packages of 10 files of about 480 KiB: 60 files, about 28 MiB)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
packages="${1:-6}"
per_package="${2:-10}"
kib="${3:-480}"
image_mib=256
build_dir="${UPDATEDECK_BENCH_BUILD:-$here/build-bench}"
for tool in mkfs.exfat mount.exfat-fuse losetup python3; do
  PATH="$PATH:/usr/sbin:/sbin" command -v "$tool" >/dev/null ||
    { echo "card-install needs $tool (bash scripts/install-deps.sh)" >&2; exit 1; }
done
export PATH="$PATH:/usr/sbin:/sbin"
[ "$(id -u)" -eq 0 ] || { echo "card-install needs root (loop device, mount)" >&2; exit 1; }
cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DUPDATEDECK_TESTS=OFF >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target card_install_bench >/dev/null

work="$(mktemp -d)"
mounts=()
devices=()
cleanup() {
  local m d
  for m in "${mounts[@]}"; do umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || true; done
  for d in "${devices[@]}"; do losetup -d "$d" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# The packages, and the tree they make on the card (their TQ_CORE trees merged into HB2).
python3 - "$work" "$packages" "$per_package" "$kib" <<'EOF'
import os, random, sys, zipfile
work, packages, per, kib = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
rng = random.Random(18)
os.makedirs(work + '/packages')
for p in range(packages):
    name = 'MAKE%02d' % p
    with zipfile.ZipFile('%s/packages/%s_V1_00_EN.zip' % (work, name), 'w',
                         zipfile.ZIP_DEFLATED) as out:
        for f in range(per):
            path = 'VEHICLES/%s/V1.00/%sF%02d.BIN' % (name, 'DATA/' if f % 2 else '', f)
            body = rng.randbytes(int(kib * 1024 * rng.uniform(0.5, 1.5)))
            out.writestr('TQ_CORE/' + path, body)
            target = '%s/tree/HB2/%s' % (work, path)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, 'wb') as copy:
                copy.write(body)
EOF
installed=$(find "$work/tree" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
files=$(find "$work/tree" -type f | wc -l)

# make_card NAME: a fresh exFAT image mounted at $work/NAME; sets card and fuse_pid.
make_card() {
  local image="$work/$1.img" device
  truncate -s "${image_mib}M" "$image"
  device="$(losetup --find --show "$image")"
  devices+=("$device")
  card_device="$device"
  mkfs.exfat "$device" >/dev/null
  card="$work/$1"
  mkdir -p "$card"
  mount.exfat-fuse "$device" "$card"
  mounts+=("$card")
  fuse_pid=""
  local p
  for p in /proc/[0-9]*; do
    if [ "$(tr '\0' ' ' 2>/dev/null <"$p/cmdline")" = "mount.exfat-fuse $device $card " ]; then
      fuse_pid="${p#/proc/}"
    fi
  done
  [ -n "$fuse_pid" ] || { echo "the FUSE process of $card was not found" >&2; exit 1; }
}
wchar() { awk '/^wchar:/ { print $2 }' "/proc/$1/io"; }
# Bytes the card's block device has taken (field 7 of its stat: sectors written).
device_bytes() { awk '{ printf "%.0f\n", $7 * 512 }' "/sys/block/$(basename "$1")/stat"; }
now() { date +%s.%N; }

# measure NAME COMMAND...: runs COMMAND on a fresh card; sets written (FUSE wchar), device
# (bytes the loop device took once all is synced) and seconds (wall time of COMMAND).
measure() {
  local name="$1" before device_before start end
  shift
  sync
  make_card "$name"
  sync
  before=$(wchar "$fuse_pid"); device_before=$(device_bytes "$card_device"); start=$(now)
  "$@" "$card"
  end=$(now); written=$(( $(wchar "$fuse_pid") - before ))
  sync
  device=$(( $(device_bytes "$card_device") - device_before ))
  seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
  diff -r "$work/tree" "$card" >/dev/null || { echo "$name: the card differs from the packages" >&2; exit 1; }
  umount "$card" && losetup -d "$card_device"
}
ours() { "$build_dir/bench/card_install_bench" "$1" "$work"/packages/*.zip; }
ref() { cp -r "$work/tree/." "$1/" && sync; }
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }

# Best of three rounds, taken in turns, so that neither side meets the machine's load alone.
ours_seconds="" ref_seconds=""
for round in 1 2 3; do
  measure "ours$round" ours
  ours_written=$written ours_device=$device ours_seconds=$(min "$ours_seconds" "$seconds")
  measure "ref$round" ref
  ref_written=$written ref_device=$device ref_seconds=$(min "$ref_seconds" "$seconds")
done

awk -v n="$installed" -v f="$files" -v img="$image_mib" -v ow="$ours_written" -v rw="$ref_written" \
    -v od="$ours_device" -v rd="$ref_device" -v os="$ours_seconds" -v rs="$ref_seconds" 'BEGIN {
  printf "installed: %d files, %.1f MiB, on a %d MiB exFAT image (exfat-fuse); best of 3 rounds\n", f, n / 1048576, img;
  printf "per installed byte : FUSE wchar | without read-back | loop device | seconds\n";
  printf "run, card phase    :     %6.3f |            %6.3f |      %6.3f | %7.2f\n", ow / n, (ow - n) / n, od / n, os;
  printf "cp -r && sync      :     %6.3f |            %6.3f |      %6.3f | %7.2f\n", rw / n, rw / n, rd / n, rs;
  printf "time run/cp: %.2f (goal <= 1.2); written per installed byte without read-back: %.3f (goal <= 1.1)\n", os / (rs > 0 ? rs : 0.001), (ow - n) / n;
}'
