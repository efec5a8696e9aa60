#!/bin/sh
# Run by UpdateDeck, hidden and not waited for, when the scanner's port cannot be opened: gives
# the kernel's device manager the chance to finish re-creating the port after the scanner
# re-attached. Replace it with whatever makes a stuck USB serial driver usable on this machine.
if command -v udevadm >/dev/null 2>&1; then
    udevadm settle --timeout=2 >/dev/null 2>&1
fi
exit 0
