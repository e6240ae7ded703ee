#!/usr/bin/env bash
# Runs headless Ardour 7 scripts against the built bundle: Ardour's own scanner indexes the module
# first, then ardour7-lua runs each script in turn (a fresh interpreter each, sharing the session
# folder Q58_SESSION_DIR); each must print "ardour script: ok". An optional check runs last.
# Usage: run-ardour.sh <folder holding "Q58 Dravo.vst3"> <check script or -> <script.lua>...
set -euo pipefail
bundle_dir=$(cd "$1" && pwd)
check=$2
shift 2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
mkdir -p "$HOME"
export VST3_PATH="$bundle_dir"

scan=$(LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f "$bundle_dir/Q58 Dravo.vst3" 2>&1)
echo "$scan" | grep -q "Found Plugin: Q58 Dravo" || { echo "$scan"; echo "ardour scanner did not find the module"; exit 1; }

export Q58_SESSION_DIR="$work/session"
for script in "$@"; do
    timeout 300 ardour7-lua "$script" </dev/null 2>&1 | tee "$work/log"
    grep -q "^ardour script: ok" "$work/log" || { echo "$(basename "$script") did not finish"; exit 1; }
done
if [ "$check" != "-" ]; then
    "$check" "$work/session"
fi
