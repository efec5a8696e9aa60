# The exFAT card (sourced, not run): an image file on a loop device, formatted exFAT and mounted
# with exfat-fuse, the file system of SDXC cards, for the drills and the tests that need a real
# card file system. Every name it defines starts with drill_exfat_.

# drill_exfat_missing: why an exFAT card cannot be made on this machine, in one line; nothing
# when it can.
drill_exfat_missing() {
  if [ "$(id -u)" != 0 ]; then
    echo "loop devices and mounts need root"
    return
  fi
  if [ ! -c /dev/fuse ]; then
    echo "there is no /dev/fuse"
    return
  fi
  local tool
  for tool in truncate losetup mkfs.exfat mount.exfat-fuse; do
    if ! command -v "$tool" >/dev/null; then
      echo "$tool is missing (Debian packages exfatprogs, exfat-fuse, util-linux)"
      return
    fi
  done
  if ! losetup -f >/dev/null 2>&1; then
    echo "there is no free loop device"
  fi
}

# drill_exfat_mount IMAGE KIB MOUNT_POINT: a fresh, empty exFAT file system of KIB KiB in the file
# IMAGE (made anew), mounted on MOUNT_POINT. False, after saying why, when any step fails.
drill_exfat_mount() {
  local image="$1" kib="$2" point="$3" loop
  rm -f "$image"
  truncate -s "${kib}K" "$image" || return 1
  loop="$(losetup -f --show "$image")" || return 1
  if ! mkfs.exfat "$loop" >/dev/null || ! drill_exfat_attach "$loop" "$point"; then
    echo "the exFAT file system on $loop could not be made or mounted" >&2
    losetup -d "$loop"
    return 1
  fi
}

# drill_exfat_remount IMAGE MOUNT_POINT: the file system of IMAGE, as it is, mounted again.
drill_exfat_remount() {
  local loop
  loop="$(losetup -f --show "$1")" || return 1
  if ! drill_exfat_attach "$loop" "$2"; then
    losetup -d "$loop"
    return 1
  fi
}

# drill_exfat_attach LOOP MOUNT_POINT: the mount itself. A card's folder may hold what a virtual
# card put there before; the card's file system covers it, as a real mount does.
drill_exfat_attach() {
  local options=()
  if [ -n "$(ls -A "$2")" ]; then options=(-o nonempty); fi
  mount.exfat-fuse "${options[@]}" "$1" "$2"
}

# drill_exfat_unmount IMAGE MOUNT_POINT: unmounts IMAGE's file system from MOUNT_POINT (nothing
# when it is no longer mounted there, as after a lazy unmount), waits until the file system's
# process has written everything and ended (a lazily unmounted file system lives on until its
# last user lets go of it), and frees the loop devices. Then the image may be read or mounted
# again. False when the process did not end within a minute.
drill_exfat_unmount() {
  local image="$1" point="$2" loop pid
  if mountpoint -q "$point" && [ "$(stat -f -c %T "$point")" = fuseblk ]; then
    umount "$point" 2>/dev/null || umount -l "$point"
  fi
  for loop in $(losetup -n -O NAME -j "$image" 2>/dev/null); do
    for pid in $(pgrep -x -f "mount.exfat-fuse $loop .*"); do
      for _ in $(seq 600); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
      kill -0 "$pid" 2>/dev/null && return 1
    done
    losetup -d "$loop"
  done
  return 0
}
