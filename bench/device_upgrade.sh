#!/usr/bin/env bash
# Sends a package of 20 files (4 MiB in all by default) to the virtual scanner paced at 115200
# baud and prints the payload rate as a share of the line's 11,520 bytes/s (goal: 0.95 or more)
# and the updater's processor time as a share of the elapsed time (goal: under 5 %).
# Usage: bench/device_upgrade.sh [TOTAL_KIB]   (default 4096; a full run takes about 6 minutes)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
total_kib="${1:-4096}"
build_dir="$here/build-bench"
command -v /usr/bin/time >/dev/null || { apt-get update -qq && apt-get install -y -qq time; }
bash "$here/scripts/build.sh" "$build_dir" -DCMAKE_BUILD_TYPE=Release -DUPDATEDECK_TESTS=OFF

work="$(mktemp -d)"
scanner_pid=""
cleanup() {
  if [ -n "$scanner_pid" ]; then kill "$scanner_pid" 2>/dev/null || true; wait "$scanner_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A program folder of its own whose settings point at the scanner's fake roots.
cp -r "$build_dir/dist" "$work/app"
printf '[Device]\nSysRoot=%s\nDevRoot=%s\n' "$work/sys" "$work/dev" > "$work/app/Settings.ini"
mkdir -p "$work/pkg"
file_bytes=$(( total_kib * 1024 / 20 ))
for i in $(seq -w 1 19); do head -c "$file_bytes" /dev/urandom > "$work/pkg/PART$i.BIN"; done
head -c "$(( total_kib * 1024 - 19 * file_bytes ))" /dev/urandom > "$work/pkg/INFO.TXT"
payload=$(( total_kib * 1024 ))

"$build_dir/tools/virtual-scanner" --sys-root "$work/sys" --dev-root "$work/dev" \
  --store "$work/store" --pace --replug-ms -1 > "$work/scanner.out" 2>&1 &
scanner_pid=$!
for _ in $(seq 100); do [ -e "$work/dev/ttyACM0" ] && break; sleep 0.05; done

/usr/bin/time -f '%e %U %S' -o "$work/time" \
  "$build_dir/dist/updatedeck-cli" --app-dir "$work/app" device upgrade --folder "$work/pkg" \
  2> "$work/cli.err" || { echo "upgrade failed:"; tail "$work/cli.err"; exit 1; }
cmp -s "$work/pkg/PART01.BIN" "$work/store/files/PART01.BIN" || { echo "received file differs"; exit 1; }

read -r elapsed user sys < "$work/time"
awk -v p="$payload" -v e="$elapsed" -v u="$user" -v s="$sys" 'BEGIN {
  rate = p / e;
  printf "package: %d bytes in 20 files, whole command %.1f s\n", p, e;
  printf "payload rate: %.0f bytes/s = %.3f of 11,520 bytes/s (goal >= 0.95)\n", rate, rate / 11520;
  printf "updater CPU: %.2f s user + %.2f s system = %.2f %% of elapsed (goal < 5 %%)\n", u, s, 100 * (u + s) / e;
}'
