#!/usr/bin/env bash
# Two module instances side by side, each in a GUI host process of its own, on one virtual X display
# and with one throw-away home, so both share the presets root and the favourites file as two plug-in
# windows of one user do. The scripts take turns through marker files in the home (write-file,
# expect-file), so only one of them sends input at a time.
#   run-two-hosts-test.sh GUI_HOST BUNDLE SCRIPT_LEFT SCRIPT_RIGHT SCREENSHOT_DIR [GUI_HOST options...]
# Screenshots go to SCREENSHOT_DIR/left and SCREENSHOT_DIR/right; the test fails when either fails.
set -euo pipefail

host=$1 bundle=$2 left=$3 right=$4 shots=$5
shift 5

. "$(dirname "${BASH_SOURCE[0]}")/test-home.sh"
left_pid= right_pid= owned="left_pid right_pid"
enter_test_home q58-gui-home

rm -rf "$shots"
mkdir -p "$shots/left" "$shots/right"

. "$(dirname "${BASH_SOURCE[0]}")/start-xvfb.sh"
start_xvfb run-two-hosts-test 1920x1200x24

# A turn may wait for the other process's whole turn: the expectations get a minute.
"$host" --plugin "$bundle" --script "$left" --screenshots "$shots/left" --timeout-ms 60000 \
        --window-position 20 20 "$@" &
left_pid=$!
"$host" --plugin "$bundle" --script "$right" --screenshots "$shots/right" --timeout-ms 60000 \
        --window-position 840 20 "$@" &
right_pid=$!

status=0
wait "$left_pid" || status=1
left_pid=
wait "$right_pid" || status=1
right_pid=
exit $status
