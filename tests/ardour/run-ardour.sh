#!/usr/bin/env bash
# Runs headless Ardour 7 scripts against the built bundle: Ardour's own scanner indexes the module
# first, then ardour7-lua runs each script in turn (a fresh interpreter each, sharing the session
# folder Q58_SESSION_DIR); each must print "ardour script: ok". Steps that are not .lua scripts run as
# commands in the same environment (Q58_WORK_DIR is a scratch folder, Q58_BUNDLE the module). An
# optional check runs last, given the session folder.
# Usage: run-ardour.sh <folder holding "Q58 Dravo.vst3"> <check script or -> <step>...
set -euo pipefail
bundle_dir=$(cd "$1" && pwd)
check=$2
shift 2

work=$(mktemp -d)
# Q58_KEEP_WORK=1 keeps the session and the renders for a look afterwards.
trap '[ -n "${Q58_KEEP_WORK:-}" ] && echo "kept $work" || rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
mkdir -p "$HOME"
export VST3_PATH="$bundle_dir" Q58_BUNDLE="$bundle_dir/Q58 Dravo.vst3" Q58_WORK_DIR="$work"
# Ardour 7.3's AVX-512 buffer mixing stores past the end of short spans (fixed in a later Ardour), which
# corrupts its heap during exports on CPUs that have AVX-512. It takes its CPU features from this
# variable instead of asking the CPU: 15 (flush-to-zero, denormals-are-zero, SSE, SSE2) selects its SSE
# routines, which give the same bits at unity gain, so the exports compared stay as they were.
export ARDOUR_FPU_FLAGS=15

scan=$(LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f "$bundle_dir/Q58 Dravo.vst3" 2>&1)
echo "$scan" | grep -q "Found Plugin: Q58 Dravo" || { echo "$scan"; echo "ardour scanner did not find the module"; exit 1; }

export Q58_SESSION_DIR="$work/session"
for script in "$@"; do
    if [[ "$script" != *.lua ]]; then
        "$script"
        continue
    fi
    timeout 300 ardour7-lua "$script" </dev/null 2>&1 | tee "$work/log"
    grep -q "^ardour script: ok" "$work/log" || { echo "$(basename "$script") did not finish"; exit 1; }
done
if [ "$check" != "-" ]; then
    "$check" "$work/session"
fi
