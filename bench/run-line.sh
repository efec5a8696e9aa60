#!/usr/bin/env bash
# A whole card-mode run as a workshop sees it: `updatedeck-cli download` of PACKAGES packages of
# SIZE_MIB of incompressible files each, from the services simulator behind a line of RTT_MS
# round trip and RATE_MIB megabytes a second (bench/line_relay: every server of the simulator
# behind it, all sharing the one rate, as the servers of a site share its line), onto a real
# exFAT card (an image on a loop device mounted with exfat-fuse). Against:
#   (a) `curl` of the same packages through the same line, one after another;
#   (b) `bsdtar -xf` of each package and `cp -r` of its tree onto a fresh exFAT card, `sync`.
# Prints run / ((a) + the install of the last package), which a run that installs each package
# while the next one comes down reaches (goal <= 1.1), and run / ((a) + (b)), a run that does
# one after the other. Best of 3 rounds each, taken in turns. Also prints the time of the
# sign-in and the catalogue's load alone, which the run spends before its first package.
# Needs root, /dev/fuse, a free loop device, exfatprogs, exfat-fuse, bsdtar, curl and jq.
# Usage: bench/run-line.sh [PACKAGES [SIZE_MIB [RTT_MS [RATE_MIB]]]]   (default 5 32 50 8)
# BENCH_BUILD_DIR names a build folder that has the programs already (no build then).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
packages="${1:-5}"
size_mib="${2:-32}"
rtt_ms="${3:-50}"
rate_mib="${4:-8}"
export PATH="$PATH:/usr/sbin:/sbin"
[ "$(id -u)" -eq 0 ] || { echo "run-line needs root (loop devices, mounts)" >&2; exit 1; }
for tool in mkfs.exfat mount.exfat-fuse losetup bsdtar curl jq; do
  command -v "$tool" >/dev/null || { echo "run-line needs $tool (bash scripts/install-deps.sh)" >&2; exit 1; }
done
build_dir="${BENCH_BUILD_DIR:-$here/build-bench}"
if [ -z "${BENCH_BUILD_DIR:-}" ]; then
  bash "$here/scripts/build.sh" "$build_dir" -DCMAKE_BUILD_TYPE=Release -DUPDATEDECK_TESTS=OFF
fi
cli="$build_dir/dist/updatedeck-cli"
tools="$build_dir/tools"
relay_tool="$build_dir/bench/line_relay"

work="$(mktemp -d)"
source "$here/scripts/lib/services-sim.sh"
source "$here/scripts/drills/lib-exfat.sh"
relay_pid=""
card=""
cleanup() {
  if [ -n "$card" ]; then drill_exfat_unmount "$work/card.img" "$card" || true; fi
  if [ -n "$relay_pid" ]; then kill "$relay_pid" 2>/dev/null || true; wait "$relay_pid" 2>/dev/null || true; fi
  sim_stop
  rm -rf "$work"
}
trap cleanup EXIT
export no_proxy=127.0.0.1 NO_PROXY=127.0.0.1
now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { print b - a }'; }
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }

# The catalogue: the demo account's scanner, PACKAGES diagnostic softwares of one version each,
# each package SIZE_MIB of incompressible files; and the tree they make on the card.
serial=968390000105
data="$work/data"
mkdir -p "$data/packages" "$work/expected/HB2"
printf '[Account.10001]\nUserName=demo\nEmail=demo@updatedeck.invalid\nMobile=5550100\nSerials=%s\n' "$serial" >"$data/accounts.ini"
: >"$data/catalogue.ini"
for ((p = 1; p <= packages; p++)); do
  name="LINE$p" soft=$((20 + p)) version=$((2000 + p))
  printf '[Soft.%d]\nKind=diag\nName=%s\nVehicleType=car\nArea=Europe\nExplain=Diagnostic software\nPackageId=%s\n\n' \
    "$soft" "$name" "$name" >>"$data/catalogue.ini"
  printf '[Version.%d]\nSoftId=%d\nLanId=1001\nVersionNo=V1.00\nUpdateTime=2026-09-01 10:00:00\nFileSize=%d\nPackage=%s_V1_00.zip\n\n' \
    "$version" "$soft" "$((size_mib * 1024))" "$name" >>"$data/catalogue.ini"
  tree="$work/tree/TQ_CORE/VEHICLES/$name/V1.00"
  mkdir -p "$tree"
  for ((i = 0; i < size_mib / 8; i++)); do
    head -c $((8 * 1024 * 1024)) /dev/urandom >"$tree/F$i.BIN"
  done
  (cd "$work/tree" && bsdtar --format zip -cf "$data/packages/${name}_V1_00.zip" TQ_CORE)
  cp -r "$work/tree/TQ_CORE/." "$work/expected/HB2/"
  rm -rf "$work/tree"
done

# The program folder keeps no packages: every round downloads them all.
app="$work/app"
mkdir -p "$app"
cp -r "$build_dir/dist/Langs" "$build_dir/dist/Language.ini" "$build_dir/dist/Settings.ini" "$app/"
sed -i 's/^MaxBytes=.*/MaxBytes=0/' "$app/Settings.ini"
servers=(geo china global services download)

# A first start tells the URL table the configuration service hands out; the second one hands
# it out with every server's address replaced by its relay's.
sim_start "$tools/updatedeck-services-sim" "$work/probe.ready" "$work/probe.log" \
  --data-dir "$data" --app-dir "$app"
config_port=$(sim_port global)
curl -s -f --cacert "$app/cacerts.pem" -X POST -d action=config_service.urls \
  "https://127.0.0.1:$config_port/" >"$work/urls.json"
probe_ports=()
for server in "${servers[@]}"; do probe_ports+=("$(sim_port "$server")"); done
sim_stop

"$relay_tool" "$rtt_ms" "$rate_mib" "$work/relay.ready" "$work/sim.ready" "${servers[@]}" \
  >"$work/relay.log" 2>&1 &
relay_pid=$!
for _ in $(seq 100); do [ -s "$work/relay.ready" ] && break; sleep 0.05; done
[ -s "$work/relay.ready" ] || { echo "the relay did not start:" >&2; cat "$work/relay.log" >&2; exit 1; }
relay_port() { sed -n "s/^$1=//p" "$work/relay.ready"; }
# Every host:port of a server in VALUE becomes its relay's.
through_line() {
  local value="$1" i
  for i in "${!servers[@]}"; do
    value="${value//127.0.0.1:${probe_ports[$i]}/127.0.0.1:$(relay_port "${servers[$i]}")}"
  done
  printf '%s' "$value"
}
url_options=()
while IFS=$'\t' read -r key value; do
  url_options+=(--url "$key=$(through_line "$value")")
done < <(jq -r '.data.urls[] | [.key, .value] | @tsv' "$work/urls.json")
sim_start "$tools/updatedeck-services-sim" "$work/sim.ready" "$work/sim.log" \
  --data-dir "$data" --app-dir "$app" "${url_options[@]}"
for server in "${servers[@]}"; do
  direct_port="$(sim_port "$server")" line_port="$(relay_port "$server")"
  sed -i "s/127\.0\.0\.1:$direct_port\b/127.0.0.1:$line_port/" "$app/Settings.ini"
done

card="$("$tools/updatedeck-virtual-card" "$work/machine" --serial "$serial" --password demo1234 \
  --app-dir "$app")"
# fresh_card: the card a fresh, empty exFAT file system, twice the packages' size.
fresh_card() {
  drill_exfat_unmount "$work/card.img" "$card"
  drill_exfat_mount "$work/card.img" $((packages * size_mib * 2048 + 65536)) "$card"
}

# (a): each package as the run asks for it, through the line's download relay.
download_url="http://127.0.0.1:$(relay_port download)/download/diagsoft"
token=$(jq -r '.accounts[] | select(.user_id == "10001") | .token' "$data/accounts.json")
fetch_all() {
  local p version sign
  for ((p = 1; p <= packages; p++)); do
    version=$((2000 + p))
    sign=$(printf '%s' "10001${serial}${version}$token" | md5sum | cut -d' ' -f1)
    printf -- '--******\r\nContent-Disposition: form-data; name=%s\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n%s\r\n' \
      cc 10001 serialNo "$serial" versionDetailId "$version" >"$work/form"
    printf -- '--******--\r\n' >>"$work/form"
    curl -s -f -X GET -H "Content-Type: multipart/form-data;boundary=******" -H "sign: $sign" \
      -H "cc: 10001" --data-binary "@$work/form" -o "$work/fetched/LINE${p}_V1_00.zip" "$download_url"
  done
}
# (b): each package unpacked and copied onto the card, synced; sets last to the last one's time.
install_all() {
  local p start
  for ((p = 1; p <= packages; p++)); do
    start=$(now)
    rm -rf "$work/unpacked" && mkdir -p "$work/unpacked" "$card/HB2"
    bsdtar -xf "$data/packages/LINE${p}_V1_00.zip" -C "$work/unpacked"
    cp -r "$work/unpacked/TQ_CORE/." "$card/HB2/"
    sync
    last=$(since "$start")
  done
}

# same_card: true when the card's HB2 holds the packages' trees and nothing else but the run's
# own lists (INI files); else says what differs.
same_card() { diff -r -q -x '*.ini' "$work/expected/HB2" "$card/HB2" >"$work/card.diff" 2>&1 || { head -n 20 "$work/card.diff" >&2; false; }; }

run_s="" fetch_s="" install_s="" last_s="" signin_s=""
for round in 1 2 3; do
  fresh_card
  start=$(now)
  "$cli" --app-dir "$app" download --serial "$serial" --password demo1234 --card "$card" \
    </dev/null >"$work/run.out" 2>"$work/run.err" || { cat "$work/run.err" >&2; exit 1; }
  sync
  run_s=$(min "$run_s" "$(since "$start")")
  same_card || { echo "the run left other files on the card than the packages hold:" >&2; exit 1; }

  # What the run does before its first package: the sign-in and the catalogue's load.
  start=$(now)
  "$cli" --app-dir "$app" catalogue --serial "$serial" --password demo1234 </dev/null \
    >"$work/catalogue.out" 2>"$work/catalogue.err" || { cat "$work/catalogue.err" >&2; exit 1; }
  signin_s=$(min "$signin_s" "$(since "$start")")

  rm -rf "$work/fetched" && mkdir -p "$work/fetched"
  start=$(now)
  fetch_all
  fetch_s=$(min "$fetch_s" "$(since "$start")")
  for ((p = 1; p <= packages; p++)); do
    cmp -s "$work/fetched/LINE${p}_V1_00.zip" "$data/packages/LINE${p}_V1_00.zip" ||
      { echo "curl's copy of package $p differs" >&2; exit 1; }
  done

  fresh_card
  start=$(now)
  install_all
  install_s=$(min "$install_s" "$(since "$start")")
  last_s=$(min "$last_s" "$last")
  same_card || { echo "cp -r left other files on the card than the packages hold:" >&2; exit 1; }
done

awk -v n="$packages" -v mib="$size_mib" -v rtt="$rtt_ms" -v rate="$rate_mib" -v run="$run_s" \
    -v a="$fetch_s" -v b="$install_s" -v last="$last_s" -v signin="$signin_s" 'BEGIN {
  printf "%d packages of %d MiB through a line of %d ms round trip and %g MiB/s (shared by all connections), onto exFAT (exfat-fuse); best of 3 rounds\n", n, mib, rtt, rate;
  printf "run (updatedeck-cli download --card)        %7.2f s\n", run;
  printf "(a) curl of the packages, one after another %7.2f s (%.1f MiB/s)\n", a, n * mib / a;
  printf "(b) bsdtar -xf + cp -r + sync onto exFAT    %7.2f s (the last package %.2f s)\n", b, last;
  printf "sign-in + catalogue load alone (catalogue) %7.2f s\n", signin;
  printf "run / ((a) + last install) = %.2f (goal <= 1.1)\n", run / (a + last);
  printf "run / ((a) + (b))          = %.2f\n", run / (a + b);
}'
