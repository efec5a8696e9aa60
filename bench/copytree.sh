#!/usr/bin/env bash
# Times CopyTree (every file flushed to the medium and renamed into place) against `cp -r`
# followed by `sync`, on a tree shaped like an unpacked diagnostic package.
# Usage: bench/copytree.sh [TARGET_FOLDER [FILES [KIB_PER_FILE]]]
#   TARGET_FOLDER: where the copies go (a mounted card to measure the card; default a temp folder)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
files="${2:-2000}"
kib="${3:-64}"
build_dir="${UPDATEDECK_BENCH_BUILD:-$here/build-bench}"
bash "$here/scripts/build.sh" "$build_dir" -DCMAKE_BUILD_TYPE=Release -DUPDATEDECK_TESTS=OFF

work="$(mktemp -d)"
target="${1:-$work}/copytree-bench.$$"
trap 'rm -rf "$work" "$target"' EXIT
for ((i = 0; i < files; i++)); do
  folder="$work/src/VEHICLES/MAKE$((i % 20))/V11.20"
  mkdir -p "$folder"
  head -c "$((kib * 1024))" /dev/urandom > "$folder/f$i.bin"
done
mkdir -p "$target"
sync

seconds() {
  local start end
  start=$(date +%s.%N)
  "$@"
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }'
}
ours=$(seconds "$build_dir/bench/copytree_bench" "$work/src" "$target/ours")
ref=$(seconds sh -c "cp -r '$work/src' '$target/ref' && sync")
diff -r "$work/src" "$target/ours" >/dev/null || { echo "copy differs from its source"; exit 1; }
awk -v n="$files" -v k="$kib" -v a="$ours" -v b="$ref" 'BEGIN {
  printf "tree: %d files of %d KiB\n", n, k;
  printf "CopyTree     : %6.2f s\n", a;
  printf "cp -r && sync: %6.2f s\n", b;
  printf "time ratio CopyTree/cp: %.2f\n", a / (b > 0 ? b : 0.001);
}'
