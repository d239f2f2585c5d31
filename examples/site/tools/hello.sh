#!/bin/sh
# A harmless local program for trying program links.
echo "Hello from the Pagelens sample site"
command -v notify-send >/dev/null && notify-send "Pagelens" "Hello from the sample site"
exit 0
