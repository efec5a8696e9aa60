#!/usr/bin/env bash
# The card check's read speed against the medium's: a card of a few hundred MiB in a folder on a
# disk (its install history written beside it, as the runs record installs), checked by
# `updatedeck-cli verify`, and the same files read by `cat`, each after the page cache was
# dropped, so both read the disk. Prints both times and read rates, best of three rounds taken
# in turns. Goal: verify close to cat (at most 1.2 times its time).
# Dropping the page cache needs root; without it both read from memory, which the script says.
# Usage: bench/card-verify.sh [MIB [FILES]]   (default 320 MiB in 160 files)
#   UPDATEDECK_BENCH_BUILD: a build folder that holds updatedeck-cli already (default: build
#   build-bench, a Release build)
#   TMPDIR: where the card is made (default /var/tmp, a disk rather than memory)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
mib="${1:-320}"
files="${2:-160}"
build_dir="${UPDATEDECK_BENCH_BUILD:-$here/build-bench}"
if [ -z "${UPDATEDECK_BENCH_BUILD:-}" ]; then
  cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DUPDATEDECK_TESTS=OFF >/dev/null
  cmake --build "$build_dir" -j "$(nproc)" --target updatedeck-cli >/dev/null
fi
cli="$(find "$build_dir" -name updatedeck-cli -type f -perm -u+x | head -n 1)"
[ -n "$cli" ] || { echo "no updatedeck-cli in $build_dir" >&2; exit 1; }

work="$(mktemp -d "${TMPDIR:-/var/tmp}/card-verify.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/app"
cp -r "$here/data/Langs" "$work/app/"
printf '[Language]\nAppLanguageName=English\nPickedByHand=1\n' >"$work/app/SysConfig.ini"

# The card: six packages of random files under HB2, the identity file, and one history record
# per package with each file's path, size and CRC-32.
python3 - "$work" "$mib" "$files" <<'PY'
import json, os, random, sys, zlib
work, mib, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
card = work + '/card'
os.makedirs(card + '/HB2')
with open(card + '/HB2/QUENTARO.ini', 'w') as f:
    f.write('[Info]\r\nPassword=pw\r\nSN=968390000105\r\n')
rng = random.Random(21)
per_file = mib * 1048576 // count
packages = {}
for i in range(count):
    name = 'MAKE%02d' % (i % 6)
    path = 'HB2/VEHICLES/%s/V1.00/F%03d.BIN' % (name, i)
    os.makedirs(os.path.dirname(card + '/' + path), exist_ok=True)
    body = rng.randbytes(per_file)
    with open(card + '/' + path, 'wb') as f:
        f.write(body)
    packages.setdefault(name, []).append(
        {'path': path, 'size': len(body), 'crc32': '%08x' % zlib.crc32(body)})
with open(work + '/app/InstallHistory.jsonl', 'w') as history:
    for name, entries in packages.items():
        record = {'time': '2026-12-14T20:00:00Z',
                  'target': {'kind': 'card', 'serial': '968390000105', 'mountPoint': card},
                  'name': name, 'package': name, 'from': '', 'to': 'V1.00', 'lanId': 1001,
                  'result': 'installed', 'bytes': 0, 'files': entries}
        history.write(json.dumps(record) + '\n')
with open(work + '/files.txt', 'w') as listing:
    for entries in packages.values():
        for entry in entries:
            listing.write(card + '/' + entry['path'] + '\n')
PY
sync
bytes=$(du -sb "$work/card/HB2/VEHICLES" | cut -f1)

cached=""
drop_cache() {
  sync
  if [ "$(id -u)" -eq 0 ]; then
    echo 3 >/proc/sys/vm/drop_caches
  else
    cached=" (not root: the page cache was not dropped, both read from memory)"
  fi
}
now() { date +%s.%N; }
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }

verify_seconds="" cat_seconds=""
for round in 1 2 3; do
  drop_cache
  start=$(now)
  ASAN_OPTIONS=detect_leaks=0 "$cli" --app-dir "$work/app" verify --card "$work/card" \
    >"$work/verify.out" 2>"$work/verify.err" ||
    { echo "verify found the card not whole:" >&2; cat "$work/verify.out" "$work/verify.err" >&2; exit 1; }
  verify_seconds=$(min "$verify_seconds" "$(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')")
  drop_cache
  start=$(now)
  tr '\n' '\0' <"$work/files.txt" | xargs -0 cat >/dev/null
  cat_seconds=$(min "$cat_seconds" "$(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')")
done

# The program's own start-up, on a card without history: part of verify's time, none of cat's.
mkdir -p "$work/blank"
start=$(now)
ASAN_OPTIONS=detect_leaks=0 "$cli" --app-dir "$work/app" verify --card "$work/blank" >/dev/null 2>&1 || true
startup_seconds=$(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')

awk -v s="$startup_seconds" -v n="$bytes" -v f="$files" -v v="$verify_seconds" -v c="$cat_seconds" -v note="$cached" 'BEGIN {
  printf "card: %d files, %.1f MiB in a folder on disk; best of 3 rounds, page cache dropped before each%s\n", f, n / 1048576, note;
  printf "verify : %6.2f s  %7.1f MiB/s\n", v, n / 1048576 / v;
  printf "cat    : %6.2f s  %7.1f MiB/s\n", c, n / 1048576 / c;
  printf "start-up of updatedeck-cli (a card without history): %.2f s\n", s;
  printf "time verify/cat: %.2f (goal <= 1.2)\n", v / (c > 0 ? c : 0.001);
}'
