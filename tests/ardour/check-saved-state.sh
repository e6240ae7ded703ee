#!/usr/bin/env bash
# The session file holds the module's state blob with its parameters, EXTRA entries and both A/B slots.
set -euo pipefail
session=$1
blob=$(grep -o '<chunk>[^<]*</chunk>' "$session/roundtrip.ardour" | head -1 | sed 's/<[/]*chunk>//g' | base64 -d | tr -d '\000' | grep -ao '<Q58Dravo>.*</Q58Dravo>')
[ -n "$blob" ] || { echo "no state blob in the saved session"; exit 1; }
echo "$blob" | grep -q '<PARAM id="fq_q58_grip_s" value="80.0"/>' || { echo "Grip 80 is not in the saved state"; exit 1; }
echo "$blob" | grep -q '<EXTRA id="fq_q58_presetname" value="Default"/>' || { echo "no EXTRA entries in the saved state"; exit 1; }
[ "$(echo "$blob" | grep -o '<ABSlots currentSlotIsA="1"><Q58Dravo>.*</Q58Dravo><Q58Dravo>.*</Q58Dravo></ABSlots>' | wc -l)" = 1 ] \
    || { echo "the saved state lacks its two A/B slots"; exit 1; }
echo "saved state holds the parameters, the EXTRA entries and both A/B slots"
