#!/usr/bin/env bash
# kill-install-exfat: the kill-install drill on an exFAT card (an image on a loop device mounted
# with exfat-fuse, as an SDXC card is). Where the machine cannot make one (root, /dev/fuse, a
# free loop device and the exFAT tools are needed) it says why and runs nothing.
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
drill_exfat_variant kill-install
export DRILL_CARD_FS
exec bash "$here/kill-install.sh" "$@"
