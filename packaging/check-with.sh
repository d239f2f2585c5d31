#!/bin/sh
# Runs a packaging check with a tool that may be missing: without the tool the
# check is skipped (CTest's exit code 77), and says so.
# Usage: check-with.sh TOOL COMMAND [ARGS...]
tool=$1
shift
if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIPPED: $tool is not installed; scripts/install-deps --packaging installs it"
    exit 77
fi
exec "$@"
