#!/bin/sh
# Builds the Debian package from a build tree into a folder of its own and
# runs lintian on it; any error fails the check, warnings are shown.
# Usage: lintian-check.sh BUILD_DIR
set -eu
build=$1
for tool in lintian dpkg-deb dpkg-shlibdeps; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIPPED: $tool is not installed; scripts/install-deps --packaging installs it"
        exit 77
    fi
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
if ! cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1; then
    cat "$out/cpack.log"
    exit 1
fi
deb=$(ls "$out"/*.deb)
dpkg-deb --info "$deb"
lintian --fail-on error --display-level '>=warning' "$deb"
