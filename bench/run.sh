#!/usr/bin/env bash
# Compares MD5File with md5sum on a 1 GiB file: throughput ratio and peak memory of both.
# Usage: bench/run.sh [SIZE_MIB]   (default 1024)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
size_mib="${1:-1024}"
build_dir="$here/build-bench"
command -v /usr/bin/time >/dev/null || { apt-get update -qq && apt-get install -y -qq time; }
bash "$here/scripts/build.sh" "$build_dir" -DCMAKE_BUILD_TYPE=Release -DUPDATEDECK_TESTS=OFF

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
file="$work/data.bin"
head -c "$((size_mib * 1024 * 1024))" /dev/urandom > "$file"

# Runs a digest command three times after one warm-up; prints "best_seconds peak_kib digest".
measure() {
  "$@" "$file" >/dev/null
  local best="" peak=0 digest=""
  for _ in 1 2 3; do
    local out
    out=$( { /usr/bin/time -f '%e %M' "$@" "$file" > "$work/digest"; } 2>&1 )
    local secs=${out% *} kib=${out#* }
    digest=$(cut -d' ' -f1 "$work/digest")
    if [ -z "$best" ] || awk "BEGIN{exit !($secs < $best)}"; then best=$secs; fi
    [ "$kib" -gt "$peak" ] && peak=$kib
  done
  echo "$best $peak $digest"
}

read -r ours_s ours_kib ours_digest < <(measure "$build_dir/bench/md5file_bench")
read -r ref_s ref_kib ref_digest < <(measure md5sum)

[ "$ours_digest" = "$ref_digest" ] || { echo "digests differ: $ours_digest vs $ref_digest"; exit 1; }
awk -v n="$size_mib" -v a="$ours_s" -v b="$ref_s" -v ak="$ours_kib" -v bk="$ref_kib" 'BEGIN {
  ta = n / (a > 0 ? a : 0.001); tb = n / (b > 0 ? b : 0.001);
  printf "file: %d MiB (page cache warm)\n", n;
  printf "MD5File: %6.2f s  %8.1f MiB/s  peak %6.1f MiB\n", a, ta, ak / 1024;
  printf "md5sum : %6.2f s  %8.1f MiB/s  peak %6.1f MiB\n", b, tb, bk / 1024;
  printf "throughput ratio MD5File/md5sum: %.2f\n", ta / tb;
}'
