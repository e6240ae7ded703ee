#!/usr/bin/env bash
# Runs one GUI test script in a virtual X display of its own, with a throw-away HOME (and XDG
# folders) so the presets root and the preferences the module writes go nowhere that matters.
#   run-gui-test.sh GUI_HOST BUNDLE SCRIPT SCREENSHOT_DIR [GUI_HOST options...]
# The screenshot folder is emptied first, so it shows the last run only.
set -euo pipefail

host=$1 bundle=$2 script=$3 shots=$4
shift 4

home=$(mktemp -d "${TMPDIR:-/tmp}/q58-gui-home.XXXXXX")
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
       XDG_CACHE_HOME="$home/.cache" XDG_DOCUMENTS_DIR="$home/Documents"

rm -rf "$shots"
mkdir -p "$shots"
# No window manager: the GUI host creates the atoms one would have (tools/guihost/XDisplayConnection.h).
xvfb-run -a -s "-screen 0 1920x1200x24" \
    "$host" --plugin "$bundle" --script "$script" --screenshots "$shots" "$@"
