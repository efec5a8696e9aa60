#!/usr/bin/env bash
# card-full-exfat: the card-full drill on an exFAT card (an image on a loop device mounted with
# exfat-fuse, as an SDXC card is). Where the machine cannot make one (root, /dev/fuse, a free
# loop device and the exFAT tools are needed) it says why and runs nothing.
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
drill_exfat_variant card-full
export DRILL_CARD_FS
exec bash "$here/card-full.sh" "$@"
