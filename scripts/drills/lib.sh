# The drill library: what every drill shares (sourced, not run). Every name it defines starts
# with drill_ (functions) or DRILL_ (variables).
#
# A drill sets itself up with drill_setup (or drill_prepare_editions), defines a function for one
# run and hands it to drill_loop, which runs it COUNT times and ends with drill_report.

# The simulator's demo account, which owns the demo scanners (the serial numbers the drills use).
DRILL_DEMO_SERIAL=968390000105
DRILL_DEMO_PASSWORD=demo1234

# drill_report RUNS FAULTS LOST CRASHES: the summary line the dispatcher collects; the exit status
# says whether anything was lost or crashed.
drill_report() {
  echo "runs=$1 faults=$2 lost=$3 crashes=$4"
  [ "$3" -eq 0 ] && [ "$4" -eq 0 ]
}

# drill_loop COUNT ONE_RUN [SUMMARY]: calls `ONE_RUN RUN` for RUN 1 to COUNT and ends with
# drill_report, whose status is the drill's. A run counts what it did with drill_count_fault [N]
# (faults injected, default 1), drill_count_lost and drill_count_crash. A run that returns
# non-zero could not take place (a peer did not come up): that counts as a crash and ends the
# loop. SUMMARY, when given, prints its lines after the last run.
drill_loop() {
  local count="$1" one_run="$2" summary="${3:-}" run
  DRILL_RUNS=0 DRILL_FAULTS=0 DRILL_LOST=0 DRILL_CRASHES=0
  for run in $(seq "$count"); do
    DRILL_RUNS=$((DRILL_RUNS + 1))
    if ! "$one_run" "$run"; then
      drill_count_crash
      break
    fi
  done
  if [ -n "$summary" ]; then "$summary"; fi
  drill_report "$DRILL_RUNS" "$DRILL_FAULTS" "$DRILL_LOST" "$DRILL_CRASHES"
}

drill_count_fault() { DRILL_FAULTS=$((DRILL_FAULTS + ${1:-1})); }
drill_count_lost() { DRILL_LOST=$((DRILL_LOST + 1)); }
drill_count_crash() { DRILL_CRASHES=$((DRILL_CRASHES + 1)); }

# drill_setup BUILD_DIR: the one scratch folder ($DRILL_SCRATCH) and the paths of the build
# ($DRILL_DIST, $DRILL_TOOLS). When the drill ends, however it ends, the simulator and every
# process started by drill_spawn are stopped and the scratch folder removed.
drill_setup() {
  DRILL_DIST="$1/dist"
  DRILL_TOOLS="$1/tools"
  DRILL_SCRATCH="$(mktemp -d)"
  DRILL_SIM_PID=""
  DRILL_SPAWNED=()
  trap drill_cleanup EXIT
}

# A drill that needs more undone defines drill_extra_cleanup; it runs first, and then the card's
# own file system (drill_mount_card) is unmounted.
drill_cleanup() {
  if declare -F drill_extra_cleanup >/dev/null; then drill_extra_cleanup; fi
  if [ -n "${DRILL_CARD_MOUNTED:-}" ]; then drill_unmount_card; fi
  local pid
  for pid in "${DRILL_SPAWNED[@]}"; do drill_stop "$pid"; done
  drill_stop_sim
  rm -rf "$DRILL_SCRATCH"
}

# drill_spawn LOG COMMAND...: starts COMMAND in the background with its output in LOG; its
# process id is in $! and it is stopped at the end of the drill.
drill_spawn() {
  local log="$1"
  shift
  "$@" >"$log" 2>&1 &
  DRILL_SPAWNED+=("$!")
}

# drill_stop PID: ends a background process and waits for it.
drill_stop() {
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

# drill_app_folder DIR: a program folder of its own, as `bash scripts/run.sh` makes one.
drill_app_folder() {
  mkdir -p "$1"
  cp -r "$DRILL_DIST/Langs" "$DRILL_DIST/Language.ini" "$DRILL_DIST/Settings.ini" "$1/"
  # The drills serve new editions of a package under the same version id, which the service
  # never does; a kept package would then stand in for the new edition. They keep none.
  sed -i 's/^MaxBytes=.*/MaxBytes=0/' "$1/Settings.ini"
}

# drill_start_sim APP_DIR DATA_DIR [SIMULATOR OPTION...]: the one services simulator of the
# drill ($DRILL_SIM_PID), on ports the system chooses (drills may run beside the tests or another
# simulator), pointed at APP_DIR. Its output goes to DATA_DIR.log. Returns non-zero, after
# saying why, when it did not come up.
drill_start_sim() {
  local app="$1" data="$2"
  shift 2
  DRILL_SIM_PID=""
  sim_start "$DRILL_TOOLS/updatedeck-services-sim" "$data.ready" "$data.log" --app-dir "$app" \
    --data-dir "$data" "$@" || return 1
  DRILL_SIM_PID="$SIM_PID"
}

drill_stop_sim() {
  sim_stop
  DRILL_SIM_PID=""
}

# drill_sim_running: true while the simulator started last has not ended.
drill_sim_running() {
  sim_running
}

# drill_card ROOT APP_DIR: a virtual card of the demo account's scanner, announced to APP_DIR;
# prints its mount point.
drill_card() {
  "$DRILL_TOOLS/updatedeck-virtual-card" "$1" --serial "$DRILL_DEMO_SERIAL" \
    --password "$DRILL_DEMO_PASSWORD" --app-dir "$2"
}

# drill_download APP_DIR CARD: the command line's card install of the demo scanner's software.
drill_download() {
  "$DRILL_DIST/updatedeck-cli" --app-dir "$1" download --serial "$DRILL_DEMO_SERIAL" \
    --password "$DRILL_DEMO_PASSWORD" --card "$2" </dev/null
}

# drill_drive LOG ARGS...: the main window driver (updatedeck-drill-driver) on the drill's own
# lock folder, offscreen, in the foreground.
drill_drive() {
  local log="$1"
  shift
  mkdir -p -m 700 "$DRILL_SCRATCH/runtime"
  XDG_RUNTIME_DIR="$DRILL_SCRATCH/runtime" QT_QPA_PLATFORM=offscreen timeout 120 \
    "$DRILL_TOOLS/updatedeck-drill-driver" "$@" >"$log" 2>&1
}

# drill_crashed STATUS LOG...: true when a process ended by a signal it did not ask for, or a
# sanitizer reported an error in one of the logs.
drill_crashed() {
  local status="$1"
  shift
  [ "$status" -ge 128 ] && return 0
  grep -qsE 'ERROR: (Address|Leak|Thread|Memory)Sanitizer|runtime error:' "$@"
}

# drill_wait_for_path PATH [TENTHS]: true once PATH exists (a file or a link), within TENTHS
# tenths of a second (default 100).
drill_wait_for_path() {
  local tries="${2:-100}"
  for _ in $(seq "$tries"); do
    [ -e "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

# drill_wait_for_line LOG PATTERN [TENTHS]: true once a line of LOG matches PATTERN (grep -E).
drill_wait_for_line() {
  local tries="${3:-100}"
  for _ in $(seq "$tries"); do
    grep -qE "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# drill_same_tree A B: true when both folders hold the same files with the same bytes.
drill_same_tree() {
  diff -r -q "$1" "$2" >/dev/null 2>&1
}

# drill_sums DIR: "checksum  path" of every file below DIR, paths relative to it, sorted.
drill_sums() {
  (cd "$1" && find . -type f -print0 | sort -z | xargs -0 -r md5sum)
}

# drill_leftovers DIR: what an install leaves only while it runs (unpack folders, staged copies,
# the unpacked diagnostic tree), one per line.
drill_leftovers() {
  (cd "$1" && find . \( -name '.unpack-*' -o -name '.udtmp-*' -o -path './TQ_CORE' \) -print)
}

# drill_half_written DIR: the temporary files an interrupted writer may have left anywhere in
# DIR (a program folder or a card), one per line.
drill_half_written() {
  find "$1" \( -name '.udtmp-*' -o -name '.unpack-*' -o -name '*.ini.??????' -o -name '*.part' \) \
    -print
}

# drill_package_sums PACKAGE_FOLDER: the checksums the card must show once every package of the
# folder is installed: the public package's members where they are, a diagnostic package's
# TQ_CORE tree merged into HB2.
drill_package_sums() {
  python3 - "$1" <<'EOF'
import hashlib, os, sys, zipfile
sums = {}
for name in sorted(os.listdir(sys.argv[1])):
    if not name.endswith('.zip'):
        continue
    with zipfile.ZipFile(os.path.join(sys.argv[1], name)) as package:
        for member in package.infolist():
            if member.is_dir():
                continue
            path = member.filename
            if path.startswith('TQ_CORE/'):
                path = 'HB2/' + path[len('TQ_CORE/'):]
            sums['./' + path] = hashlib.md5(package.read(member)).hexdigest()
for path in sorted(sums):
    print(sums[path] + '  ' + path)
EOF
}

# drill_make_packages FROM TO EDITION: rewrites every package of FROM into TO under the same
# name and layout, with FILES more files beside each package's first member (FILES, default 60)
# and contents of its own. The "old" edition has files the "new" one lacks and the other way
# round, and the new contents are larger, so that a card holding the old install tells the two
# apart and needs more room for the new one.
drill_make_packages() {
  python3 - "$1" "$2" "$3" "${DRILL_PACKAGE_FILES:-60}" <<'EOF_PY'
import os, random, sys, zipfile
source, target, edition, files = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
old = edition == 'old'
os.makedirs(target, exist_ok=True)
for name in sorted(os.listdir(source)):
    if not name.endswith('.zip'):
        continue
    with zipfile.ZipFile(os.path.join(source, name)) as package:
        members = [m.filename for m in package.infolist() if not m.is_dir()]
    folder = os.path.dirname(members[0])
    extra = ['%s/DATA/F%03d.BIN' % (folder, i) for i in range(files)]
    extra += ['%s/DATA/%s.BIN' % (folder, 'OLDONLY' if old else 'NEWONLY')]
    rng = random.Random(name + edition)
    size = 6000 if old else 14000
    with zipfile.ZipFile(os.path.join(target, name), 'w', zipfile.ZIP_DEFLATED) as out:
        for path in members + extra:
            body = ('%s %s\n' % (edition, path)).encode() + rng.randbytes(size)
            out.writestr(path, body)
EOF_PY
}

# drill_fresh_card [SNAPSHOT]: the card ($DRILL_CARD) emptied, then filled from SNAPSHOT. Only
# contents and times are copied: a FAT-family card keeps no owners or modes.
drill_fresh_card() {
  find "$DRILL_CARD" -mindepth 1 -delete
  if [ -n "${1:-}" ]; then cp -R --preserve=timestamps "$1/." "$DRILL_CARD/"; fi
}

# The one way the scripts start the services simulator (sim_start, sim_stop, sim_running).
source "$(dirname "${BASH_SOURCE[0]}")/../lib/services-sim.sh"

# The file system a drill's card is made of, where the drill makes one (DRILL_CARD_FS): tmpfs by
# default, or exfat, an image on a loop device mounted with exfat-fuse as an SDXC card is
# (lib-exfat.sh).
source "$(dirname "${BASH_SOURCE[0]}")/lib-exfat.sh"

# drill_exfat_variant DRILL: run by the exFAT variant of DRILL before it starts: the card is made
# exFAT, or, where this machine cannot make one, the variant says why and ends as a drill that
# ran nothing.
drill_exfat_variant() {
  local missing
  missing="$(drill_exfat_missing)"
  if [ -n "$missing" ]; then
    echo "$1 on an exFAT card skipped: $missing"
    drill_report 0 0 0 0
    exit 0
  fi
  DRILL_CARD_FS=exfat
}

# drill_mount_card KIB: the card's folder ($DRILL_CARD) becomes a fresh, empty file system of KIB
# KiB of the drill's kind, in place of the one mounted there before; it is unmounted when the
# drill ends. False, after saying why, when it cannot be mounted.
drill_mount_card() {
  drill_unmount_card
  DRILL_CARD_MOUNTED=yes
  case "${DRILL_CARD_FS:-tmpfs}" in
    exfat) drill_exfat_mount "$DRILL_SCRATCH/card.img" "$1" "$DRILL_CARD" ;;
    *) mount -t tmpfs -o "size=${1}k" drill-card "$DRILL_CARD" ;;
  esac
}

drill_unmount_card() {
  case "${DRILL_CARD_FS:-tmpfs}" in
    exfat) drill_exfat_unmount "$DRILL_SCRATCH/card.img" "$DRILL_CARD" ;;
    *) umount "$DRILL_CARD" 2>/dev/null || true ;;
  esac
}

# drill_install LOG: one uninterrupted run onto the card; the status is the command line's.
drill_install() {
  drill_download "$DRILL_APP" "$DRILL_CARD" >/dev/null 2>"$1"
}

# drill_prepare_editions BUILD_DIR: a program folder ($DRILL_APP), a card ($DRILL_CARD: a folder,
# or with DRILL_CARD_FS set a file system of 64 MiB of that kind) and the simulator (data in
# $DRILL_DATA) serving the new edition of the demo scanner's packages (drill_make_packages), and
# two snapshots in the scratch folder: old-card, the card after an install of the old edition,
# and new-card, that card after an uninterrupted install of the new one, with their checksums in
# old.sums and new.sums.
drill_prepare_editions() {
  drill_setup "$1"
  DRILL_APP="$DRILL_SCRATCH/app"
  DRILL_DATA="$DRILL_SCRATCH/sim"
  drill_app_folder "$DRILL_APP"
  DRILL_CARD="$(drill_card "$DRILL_SCRATCH/machine" "$DRILL_APP")"
  if [ -n "${DRILL_CARD_FS:-}" ]; then
    drill_mount_card 65536 || return 1
  fi
  drill_start_sim "$DRILL_APP" "$DRILL_DATA" || return 1
  local edition run
  # The first run makes the simulator build the packages; the editions are made from them.
  for run in built old new; do
    if [ "$run" != built ]; then
      cp "$DRILL_SCRATCH/$run"/*.zip "$DRILL_DATA/packages/"
    fi
    if ! drill_install "$DRILL_SCRATCH/$run.err"; then
      echo "the install of the $run packages failed:" >&2
      tail -n 20 "$DRILL_SCRATCH/$run.err" >&2
      return 1
    fi
    if [ "$run" = built ]; then
      mkdir -p "$DRILL_SCRATCH/built"
      mv "$DRILL_DATA"/packages/*.zip "$DRILL_SCRATCH/built/"
      for edition in old new; do
        drill_make_packages "$DRILL_SCRATCH/built" "$DRILL_SCRATCH/$edition" "$edition"
      done
      drill_fresh_card
    else
      drill_package_sums "$DRILL_SCRATCH/$run" >"$DRILL_SCRATCH/$run-packages.sums"
      if ! (cd "$DRILL_CARD" && md5sum --quiet -c "$DRILL_SCRATCH/$run-packages.sums"); then
        echo "the install of the $run packages left other files than the packages hold" >&2
        return 1
      fi
      cp -a "$DRILL_CARD" "$DRILL_SCRATCH/$run-card"
      drill_sums "$DRILL_CARD" >"$DRILL_SCRATCH/$run.sums"
    fi
  done
}

# drill_old_or_new: what is wrong with the card after an interrupted or failed install of the
# new edition over the old one: files in place that are neither the old nor the new one
# (partial or foreign), and old files that are gone. Nothing when all is well. The work in
# progress (drill_leftovers) is not looked at.
drill_old_or_new() {
  drill_sums "$DRILL_CARD" | python3 -c '
import sys
def sums(path):
    return {l[34:].rstrip("\n"): l[:32] for l in open(path)}
old, new = sums(sys.argv[1]), sums(sys.argv[2])
seen = set()
for line in sys.stdin:
    digest, path = line[:32], line[34:].rstrip("\n")
    seen.add(path)
    if path.startswith("./TQ_CORE/") or any(
            part.startswith((".unpack-", ".udtmp-")) for part in path.split("/")):
        continue  # the work in progress: drill_leftovers
    if old.get(path) != digest and new.get(path) != digest:
        print("neither old nor new: " + path)
for path in sorted(set(old) - seen):
    print("old file gone: " + path)
' "$DRILL_SCRATCH/old.sums" "$DRILL_SCRATCH/new.sums"
}

# drill_fresh_run WORK: a program folder (WORK/app) copied from the window drills' base one (the
# simulator's settings in it) and an empty virtual card; prints the card's mount point.
drill_fresh_run() {
  mkdir -p "$1"
  cp -r "$DRILL_SCRATCH/base/app" "$1/app"
  drill_card "$1/machine" "$1/app"
}

# drill_window_base BUILD_DIR: what the drills on the main window share: the drill's set-up, a
# program folder in $DRILL_SCRATCH/base/app, the simulator pointed at it and a run undisturbed
# to its end, whose card ($DRILL_REFERENCE) holds the files every later run must leave. False,
# after saying why, when either fails.
drill_window_base() {
  drill_setup "$1"
  local base="$DRILL_SCRATCH/base" reference="$DRILL_SCRATCH/reference"
  drill_app_folder "$base/app"
  drill_start_sim "$base/app" "$DRILL_SCRATCH/sim" || return 1
  DRILL_REFERENCE="$(drill_fresh_run "$reference")"
  drill_drive "$reference/driver.log" --app-dir "$reference/app" --quit finish
  if ! grep -q '^download ended' "$reference/driver.log"; then
    echo "The reference run did not complete:"
    cat "$reference/driver.log"
    return 1
  fi
}
