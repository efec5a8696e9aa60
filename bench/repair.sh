#!/usr/bin/env bash
# Repair of one damaged 32 MiB package from the kept packages (the services stopped) against
# a full download of the catalogue onto the same card, on the same machine.
# Usage: bench/repair.sh [SIZE_MIB]   (default 32)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
size_mib="${1:-32}"
build_dir="${UPDATEDECK_BENCH_BUILD:-$here/build-release}"
cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target updatedeck-cli updatedeck-services-sim \
  updatedeck-virtual-card >/dev/null
cli="$build_dir/src/cli/updatedeck-cli"
simulator="$(find "$build_dir" -name updatedeck-services-sim -type f -perm -u+x | head -n 1)"
virtual_card="$(find "$build_dir" -name updatedeck-virtual-card -type f -perm -u+x | head -n 1)"
[ -x "$cli" ] || cli="$(find "$build_dir" -name updatedeck-cli -type f -perm -u+x | head -n 1)"

work="$(mktemp -d)"
source "$here/scripts/lib/services-sim.sh"
trap 'sim_stop; rm -rf "$work"' EXIT
export no_proxy=127.0.0.1 NO_PROXY=127.0.0.1
mkdir -p "$work/app"
cp -r "$here/data/Langs" "$here/data/Settings.ini" "$here/data/Language.ini" "$work/app/"
printf '[Language]\nAppLanguageName=English\nPickedByHand=1\n' >"$work/app/SysConfig.ini"
start() { sim_start "$simulator" "$work/ready" "$work/sim.log" --data-dir "$work/data" \
  --app-dir "$work/app"; }
start
card="$("$virtual_card" "$work/machine" --app-dir "$work/app")"
sim_stop

# Every BENZ package becomes SIZE_MIB of incompressible files in its own version folder (the
# simulator makes the others when they are first asked for).
mkdir -p "$work/data/packages"
for name in $(sed -n 's/^Package=\(BENZ_V.*\.zip\)\r\?$/\1/p' "$work/data/catalogue.ini" | sort -u); do
  package="$work/data/packages/$name"
  version="$(basename "$package" | sed -E 's/^BENZ_V([0-9]+)_([0-9]+).*/V\1.\2/')"
  tree="$work/tree/TQ_CORE/VEHICLES/BENZ/$version"
  mkdir -p "$tree"
  for ((i = 0; i < size_mib / 8; i++)); do
    head -c $((8 * 1024 * 1024)) /dev/urandom >"$tree/F$i.BIN"
  done
  rm -f "$package"
  (cd "$work/tree" && bsdtar --format zip -cf "$package" TQ_CORE)
  rm -rf "$work/tree"
done
start

seconds() { local start end; start=$(date +%s.%N); "$@" >/dev/null 2>"$work/err.txt"; end=$(date +%s.%N)
  echo "$end - $start" | bc; }
download=$(seconds "$cli" --app-dir "$work/app" download --serial 968390000105 \
  --password demo1234 --card "$card")
damaged="$(find "$card/HB2/VEHICLES/BENZ" -name F0.BIN | head -n 1)"
printf 'Z' | dd of="$damaged" bs=1 seek=4096 conv=notrunc status=none
sim_stop
sync
repair=$(seconds "$cli" --app-dir "$work/app" verify --card "$card" --repair)
"$cli" --app-dir "$work/app" verify --card "$card" >/dev/null 2>&1 || { cat "$work/err.txt"; exit 1; }
echo "full download of the catalogue: ${download} s; repair of the ${size_mib} MiB package from the store, no service: ${repair} s"
