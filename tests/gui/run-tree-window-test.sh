#!/usr/bin/env bash
# The preset folder tree alone in a real X window (q58_tree_window), driven with real X input
# (xdotool): clicks, keys, folders opened and closed, folders dragged onto others; the folders on
# disk are checked after every drop and a screenshot is kept of every state.
#   run-tree-window-test.sh TREE_WINDOW SCREENSHOT_DIR
# Every step waits for what it expects, read from the window's log or from the screen, for at most
# 10 s; the first that does not come true ends the test with its reason.
set -euo pipefail

app=$1 shots=$2

. "$(dirname "${BASH_SOURCE[0]}")/test-home.sh"
app_pid= owned="app_pid"
enter_test_home q58-tree-home

rm -rf "$shots"
mkdir -p "$shots"
log="$shots/tree-window.log"
step=0

fail() {
    echo "run-tree-window-test: FAIL: $*" >&2
    [ -n "${DISPLAY:-}" ] && import -window root -crop 280x360+0+0 +repage "$shots/$(printf %02d $((step + 1)))-failed.png" 2>/dev/null || true
    echo "--- last rows:" >&2
    rows >&2 || true
    exit 1
}

# Polls a command until it succeeds, for at most 10 s.
wait_for() {
    local what=$1
    shift
    for _ in $(seq 1 200); do
        "$@" && return 0
        sleep 0.05
    done
    fail "$what"
}

# The rows of the last complete block the window logged: "X Y W H DEPTH STATE SELECTED LABEL".
rows() {
    local serial
    serial=$(grep -o '^rows-end [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
    [ -n "$serial" ] || return 1
    sed -n "/^rows-begin $serial\$/,/^rows-end $serial\$/p" "$log" | grep '^row \|^focus \|^drag ' | sed 's/^row [0-9]* //'
}
labels() { rows | grep -v '^focus \|^drag ' | awk '{ $1=$2=$3=$4=$6=$7=""; sub(/^ +/, ""); print }' | sed 's/^\([0-9]*\) */\1:/'; }
row_of() { rows | grep -v '^focus \|^drag ' | awk -v d="$1" -v l="$2" '{ label=$8; for (i = 9; i <= NF; ++i) label = label " " $i; if ($5 == d && label == l) print }'; }
# The middle of a row's label, and the middle of its open/close button (one indent to its left).
centre_of() { row_of "$1" "$2" | awk '{ print int($1 + $3 / 2), int($2 + $4 / 2) }'; }
button_of() { row_of "$1" "$2" | awk '{ print int($1 - 9), int($2 + $4 / 2) }'; }
labels_are() { [ "$(labels | tr '\n' '|')" = "$1" ]; }
selected_is() { [ "$(row_of "$1" "$2" | awk '{ print $7 }')" = selected ]; }
focus_in_tree() { rows | grep -q '^focus tree window$'; }
logged_since() { tail -n +"$1" "$log" | grep -qxF -- "$2"; }
log_mark() { echo $(($(wc -l <"$log") + 1)); }

# A screenshot of the window once two captures in a row are equal (the tree paints asynchronously).
screenshot() {
    step=$((step + 1))
    local file
    file="$shots/$(printf %02d $step)-$1.png"
    import -window root -crop 240x317+20+20 +repage "$home/a.png"
    for _ in $(seq 1 100); do
        import -window root -crop 240x317+20+20 +repage "$home/b.png"
        if [ "$(compare -metric AE "$home/a.png" "$home/b.png" null: 2>&1)" = 0 ]; then
            mv "$home/b.png" "$file"
            return 0
        fi
        mv "$home/b.png" "$home/a.png"
    done
    fail "the window did not settle for screenshot $1"
}
pixels_differing() { compare -metric AE -fuzz 5% "$1" "$2" null: 2>&1 || true; }
shot() { ls "$shots"/[0-9][0-9]-"$1".png; }

# Presses in a row closer than the double-click interval count as one multiple click; each
# gesture here stands alone, as a person's would.
pause_clicks() { sleep 0.6; }
click() { pause_clicks; xdotool mousemove "$1" "$2" click 1; }
double_click() { pause_clicks; xdotool mousemove "$1" "$2" click --repeat 2 --delay 80 1; }
key() { xdotool key --delay 30 "$@"; }
# Press, then 4-pixel steps 10 ms apart, then release, as a hand drags.
drag() {
    pause_clicks
    local x1=$1 y1=$2 x2=$3 y2=$4 args=(mousemove "$1" "$2" mousedown 1)
    local dx=$((x2 > x1 ? x2 - x1 : x1 - x2)) dy=$((y2 > y1 ? y2 - y1 : y1 - y2))
    local steps=$(((dx > dy ? dx : dy) / 4 + 1))
    for i in $(seq 1 $steps); do
        args+=(sleep 0.01 mousemove $((x1 + (x2 - x1) * i / steps)) $((y1 + (y2 - y1) * i / steps)))
    done
    # JUCE ends a drag after the release only once the pointer moves again, as a hand's does.
    xdotool "${args[@]}" sleep 0.05 mouseup 1 sleep 0.05 mousemove_relative 1 1
    wait_for "the drag did not end" drag_ended
}
drag_ended() { rows | grep -qx 'drag none'; }

# Everything in the home but the presets root: a drop never writes outside the root.
outside_root() { (cd "$home" && find . -path "./Documents/Fennoq Trevane/Q58 Dravo/Presets" -prune -o -print | grep -v '^\./[ab]\.png$' | LC_ALL=C sort); }
tree_on_disk() { (cd "$root" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' '|'); }

#---------------------------------------------------------------------------------------------------
root="$home/Documents/Fennoq Trevane/Q58 Dravo/Presets"
mkdir -p "$root/Bass" "$root/Drums/Kits" "$root/Vocals" "$root/Take 1" "$root/take 2" "$root/Take 10" "$root/.hidden/Inner"
echo "low" >"$root/Bass/Low.Q58Preset"

. "$(dirname "${BASH_SOURCE[0]}")/start-xvfb.sh"
start_xvfb run-tree-window-test 1280x800x24

"$app" --position 20 20 >"$log" 2>"$shots/tree-window.stderr" &
app_pid=$!
rows_logged() { rows >/dev/null; }
wait_for "the window showed no rows" rows_logged
grep -qxF "root $root" "$log" || fail "the window's presets root is not $root"
before_outside=$(outside_root)
[ ! -e /Bass ] && [ ! -e "/Take 10" ] || fail "/Bass or /Take 10 exists before the test"

# The tree as the preset manager shows it: Favorites and Presets under the hidden root, the folders
# in natural order, hidden folders left out, everything open by default.
initial='0:Favorites|0:Presets|1:Bass|1:Drums|2:Kits|1:Take 1|1:take 2|1:Take 10|1:Vocals|'
wait_for "the first rows are not $initial" labels_are "$initial"
screenshot initial

# A click on a row selects it and reports its folder; the click also gives the tree the focus.
mark=$(log_mark)
click $(centre_of 1 Bass)
wait_for "a click on Bass reported no folder" logged_since "$mark" "select $root/Bass"
wait_for "Bass is not selected" selected_is 1 Bass
# The selection, the item's own click and its report after it: three reports for a row not
# selected before.
[ "$(tail -n +"$mark" "$log" | grep -cxF "select $root/Bass")" = 3 ] || fail "a click on Bass did not report it three times"
wait_for "the tree has no keyboard focus after a click" focus_in_tree
screenshot bass-clicked

# Keys go to the tree's hook: Down and Up move the selection a row, End and Home to the ends;
# a key the hook has no use for is consumed too and leaves the focus in the tree.
mark=$(log_mark)
key Down
wait_for "Down did not reach the hook" logged_since "$mark" "key cursor down handled"
wait_for "Down did not select Drums" selected_is 1 Drums
wait_for "Down reported no folder" logged_since "$mark" "select $root/Drums"
screenshot down-to-drums
key Down
wait_for "Down did not select Kits" selected_is 2 Kits
key Up Up
wait_for "Up Up did not select Bass" selected_is 1 Bass
key End
wait_for "End did not select Vocals" selected_is 1 Vocals
screenshot end-to-vocals
key Home
wait_for "Home did not select Favorites" selected_is 0 Favorites
mark=$(log_mark)
key Tab
wait_for "Tab did not reach the hook" logged_since "$mark" "key tab ignored"
wait_for "Tab took the focus out of the tree" focus_in_tree
selected_is 0 Favorites || fail "Tab changed the selection"
screenshot home-to-favorites

# Return closes and opens the selected folder.
click $(centre_of 1 Drums)
wait_for "Drums is not selected" selected_is 1 Drums
screenshot drums-open
key Return
wait_for "Return did not close Drums" labels_are '0:Favorites|0:Presets|1:Bass|1:Drums|1:Take 1|1:take 2|1:Take 10|1:Vocals|'
screenshot drums-closed-by-key
key Return
wait_for "Return did not open Drums" labels_are "$initial"

# A double-click on a folder closes it, another opens it again; the screen follows.
double_click $(centre_of 1 Drums)
wait_for "a double-click did not close Drums" labels_are '0:Favorites|0:Presets|1:Bass|1:Drums|1:Take 1|1:take 2|1:Take 10|1:Vocals|'
screenshot drums-closed
[ "$(pixels_differing "$(shot drums-open)" "$(shot drums-closed)")" -gt 100 ] || fail "closing Drums did not change the screen"
double_click $(centre_of 1 Drums)
wait_for "a double-click did not open Drums" labels_are "$initial"
screenshot drums-reopened
[ "$(pixels_differing "$(shot drums-open)" "$(shot drums-reopened)")" = 0 ] || fail "the reopened tree does not look as before"

# The open/close button toggles without selecting.
click $(button_of 1 Drums)
wait_for "the button did not close Drums" labels_are '0:Favorites|0:Presets|1:Bass|1:Drums|1:Take 1|1:take 2|1:Take 10|1:Vocals|'
click $(button_of 1 Drums)
wait_for "the button did not open Drums" labels_are "$initial"
selected_is 1 Drums || fail "the open/close button changed the selection"

# A folder dragged onto another moves there on disk, with what it holds; the tree is re-read and
# shows it under its new parent, which is selected and reported.
mark=$(log_mark)
drag $(centre_of 1 Bass) $(centre_of 1 Vocals)
moved() { [ -f "$root/Vocals/Bass/Low.Q58Preset" ] && [ ! -e "$root/Bass" ]; }
wait_for "Bass did not move into Vocals on disk" moved
wait_for "the tree does not show Bass under Vocals" labels_are '0:Favorites|0:Presets|1:Drums|2:Kits|1:Take 1|1:take 2|1:Take 10|1:Vocals|2:Bass|'
wait_for "Vocals is not selected after the drop" selected_is 1 Vocals
wait_for "the drop reported no folder" logged_since "$mark" "select $root/Vocals"
screenshot bass-moved-into-vocals

# Refused drags change nothing: a folder onto its own child, onto Favorites, and below the last row
# (where no folder is; the drop must not reach the disk's root).
drag $(centre_of 1 Drums) $(centre_of 2 Kits)
read -r fx fy <<<"$(centre_of 0 Favorites)"
drag $(centre_of 1 "Take 10") "$fx" "$fy"
read -r lx ly <<<"$(centre_of 2 Bass)"
drag $(centre_of 1 "Take 10") "$lx" $((ly + 60))
# The refusals leave nothing to wait for; a last real move after them shows that the drops were
# handled and the tree still takes one.
drag $(centre_of 1 "take 2") $(centre_of 1 "Take 1")
wait_for "take 2 did not move into Take 1" test -d "$root/Take 1/take 2"
[ "$(tree_on_disk)" = './.hidden|./.hidden/Inner|./Drums|./Drums/Kits|./Take 1|./Take 1/take 2|./Take 10|./Vocals|./Vocals/Bass|./Vocals/Bass/Low.Q58Preset|' ] ||
    fail "a refused drag changed the disk: $(tree_on_disk)"
wait_for "the tree does not show take 2 under Take 1" labels_are '0:Favorites|0:Presets|1:Drums|2:Kits|1:Take 1|2:take 2|1:Take 10|1:Vocals|2:Bass|'
screenshot refused-drags-then-take2-moved

# The presets root's row, open with its folders: a drop on it goes into the root, not into the
# hidden root above it, which takes nothing.
mark=$(log_mark)
drag $(centre_of 2 "take 2") $(centre_of 0 Presets)
wait_for "take 2 did not move back into the presets root" test -d "$root/take 2"
[ "$(tree_on_disk)" = './.hidden|./.hidden/Inner|./Drums|./Drums/Kits|./Take 1|./Take 10|./Vocals|./Vocals/Bass|./Vocals/Bass/Low.Q58Preset|./take 2|' ] ||
    fail "the drop on the root's row left the disk as $(tree_on_disk)"
wait_for "the tree does not show take 2 in the root" labels_are '0:Favorites|0:Presets|1:Drums|2:Kits|1:Take 1|1:take 2|1:Take 10|1:Vocals|2:Bass|'
wait_for "the drop on the root's row reported no folder" logged_since "$mark" "select $root"
screenshot take2-dropped-on-the-root

[ ! -e /Bass ] && [ ! -e "/Take 10" ] && [ ! -e "/Drums" ] || fail "a folder left the presets root for the disk's root"
[ "$(outside_root)" = "$before_outside" ] || fail "the drops wrote outside the presets root"
! grep -q '^warning ' "$log" || fail "a drop warned: $(grep '^warning ' "$log")"
[ -d "$root/.hidden/Inner" ] || fail "the hidden folder went"

# SIGTERM closes the window in order.
kill "$app_pid"
wait "$app_pid" || fail "the window did not exit cleanly"
app_pid=
grep -qx quit "$log" || fail "the window did not shut down"
echo "run-tree-window-test: passed, screenshots in $shots"
