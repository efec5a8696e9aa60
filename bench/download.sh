#!/usr/bin/env bash
# Downloads and unpacks a package of SIZE_MIB from the services simulator on loopback, the way
# the download run does, against `curl -o` of the same request and `bsdtar -x` of the same file,
# in one run. Goals: download rate at least 0.9 of curl's, unpacking at least 0.9 of bsdtar's,
# peak memory of the run under 32 MiB.
# Usage: bench/download.sh [SIZE_MIB]   (default 512)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
size_mib="${1:-512}"
build_dir="${UPDATEDECK_BENCH_BUILD:-$here/build-bench}"
need=()
command -v /usr/bin/time >/dev/null || need+=(time)
command -v bsdtar >/dev/null || need+=(libarchive-tools)
if [ ${#need[@]} -gt 0 ]; then apt-get update -qq && apt-get install -y -qq "${need[@]}"; fi
cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DUPDATEDECK_TESTS=OFF >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target download_bench updatedeck-services-sim

work="$(mktemp -d)"
source "$here/scripts/lib/services-sim.sh"
cleanup() { sim_stop; rm -rf "$work"; }
trap cleanup EXIT
export no_proxy=127.0.0.1 NO_PROXY=127.0.0.1

# A catalogue of one software whose package is SIZE_MIB of incompressible files.
data="$work/data"
mkdir -p "$data/packages" "$work/tree/TQ_CORE/VEHICLES/BENCH/V1.00"
serial=968390000101
cat > "$data/accounts.ini" <<INI
[Account.10001]
UserName=demo
Serials=$serial
INI
cat > "$data/catalogue.ini" <<INI
[Soft.11]
Kind=diag
Name=BENCH
[Version.1101]
SoftId=11
LanId=1001
VersionNo=V1.00
Package=BENCH_V1_00_EN.zip
INI
files=$(( size_mib / 8 ))
for ((i = 0; i < files; i++)); do
  head -c $((8 * 1024 * 1024)) /dev/urandom > "$work/tree/TQ_CORE/VEHICLES/BENCH/V1.00/F$i.BIN"
done
(cd "$work/tree" && bsdtar --format zip -cf "$data/packages/BENCH_V1_00_EN.zip" TQ_CORE)
rm -rf "$work/tree"
package_bytes=$(stat -c %s "$data/packages/BENCH_V1_00_EN.zip")

sim_start "$build_dir/tools/updatedeck-services-sim" "$work/ports" "$work/sim.log" \
  --data-dir "$data" || exit 1
port=$(sim_port download)
url="http://127.0.0.1:$port/download/diagsoft"
token=$(jq -r '.accounts[] | select(.user_id == "10001") | .token' "$data/accounts.json")
sign=$(printf '%s' "10001${serial}1101$token" | md5sum | cut -d' ' -f1)
printf -- '--******\r\nContent-Disposition: form-data; name=%s\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n%s\r\n' \
  cc 10001 serialNo "$serial" versionDetailId 1101 > "$work/form"
printf -- '--******--\r\n' >> "$work/form"

best() { sort -n | head -1; }
ours_dl=(); ours_un=(); curl_s=(); tar_s=(); peak=0
for round in 1 2 3; do
  rm -rf "$work/ours" "$work/curl" "$work/tar"; mkdir -p "$work/ours" "$work/curl" "$work/tar"
  out=$( { /usr/bin/time -f 'peak %M' "$build_dir/bench/download_bench" "$url" 10001 "$serial" \
           1101 "$token" "$work/ours"; } 2>&1 )
  read -r dl un _ <<< "$(grep -v '^peak' <<< "$out")"
  kib=$(sed -n 's/^peak //p' <<< "$out")
  ours_dl+=("$dl"); ours_un+=("$un"); [ "$kib" -gt "$peak" ] && peak=$kib
  start=$(date +%s.%N)
  curl -s -f -X GET -H "Content-Type: multipart/form-data;boundary=******" -H "sign: $sign" \
    -H "cc: 10001" --data-binary "@$work/form" -o "$work/curl/package.zip" "$url"
  end=$(date +%s.%N); curl_s+=("$(awk -v a="$start" -v b="$end" 'BEGIN{print b-a}')")
  start=$(date +%s.%N)
  bsdtar -x -f "$work/curl/package.zip" -C "$work/tar"
  end=$(date +%s.%N); tar_s+=("$(awk -v a="$start" -v b="$end" 'BEGIN{print b-a}')")
  cmp -s "$work/curl/package.zip" "$data/packages/BENCH_V1_00_EN.zip" || { echo "curl's copy differs"; exit 1; }
  diff -r "$work/tar/TQ_CORE" "$work/ours/TQ_CORE" >/dev/null || { echo "unpacked trees differ"; exit 1; }
done

awk -v n="$package_bytes" -v od="$(printf '%s\n' "${ours_dl[@]}" | best)" \
    -v ou="$(printf '%s\n' "${ours_un[@]}" | best)" -v cd="$(printf '%s\n' "${curl_s[@]}" | best)" \
    -v td="$(printf '%s\n' "${tar_s[@]}" | best)" -v pk="$peak" 'BEGIN {
  mib = n / 1048576;
  printf "package: %.0f MiB over loopback, best of 3 rounds\n", mib;
  printf "download  run %6.2f s %8.1f MiB/s | curl -o  %6.2f s %8.1f MiB/s | ratio %.2f (goal >= 0.9)\n", od, mib/od, cd, mib/cd, cd/od;
  printf "unpack    run %6.2f s %8.1f MiB/s | bsdtar -x %5.2f s %8.1f MiB/s | ratio %.2f (goal >= 0.9)\n", ou, mib/ou, td, mib/td, td/ou;
  printf "peak memory of the run: %.1f MiB (goal < 32)\n", pk / 1024;
}'
