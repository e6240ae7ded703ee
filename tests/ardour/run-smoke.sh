#!/usr/bin/env bash
# Real-DAW smoke test: Ardour's own scanner indexes the built bundle, then Ardour's headless
# interpreter instantiates it on a stereo track and checks its ten parameters.
set -euo pipefail
bundle_dir=$(cd "$1" && pwd)   # the folder holding "Q58 Dravo.vst3"
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
mkdir -p "$HOME"
export VST3_PATH="$bundle_dir"

scan=$(LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f "$bundle_dir/Q58 Dravo.vst3" 2>&1)
echo "$scan" | grep -q "Found Plugin: Q58 Dravo" || { echo "$scan"; echo "ardour scanner did not find the module"; exit 1; }

Q58_SESSION_DIR="$work/session" timeout 300 ardour7-lua "$here/smoke.lua" </dev/null 2>&1 | tee "$work/log"
grep -q "ardour smoke: ok" "$work/log"
