#!/usr/bin/env bash
# The session reopen.lua saved again after reopening still names the current preset the restored state named.
set -euo pipefail
session=$1
blob=$(grep -o '<chunk>[^<]*</chunk>' "$session/reopened.ardour" | head -1 | sed 's/<[/]*chunk>//g' | base64 -d | tr -d '\000' | grep -ao '<Q58Dravo>.*</Q58Dravo>')
[ -n "$blob" ] || { echo "no state blob in the session saved after reopening"; exit 1; }
echo "$blob" | grep -qF '<EXTRA id="fq_q58_presetname" value="Set\Mix"/>' \
    || { echo "the current preset's name did not survive the round trip:"; echo "$blob" | grep -ao '<EXTRA id="fq_q58_presetname"[^>]*>'; exit 1; }
echo "the reopened session keeps the current preset's name"
