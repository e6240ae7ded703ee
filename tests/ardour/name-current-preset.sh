#!/usr/bin/env bash
# Between saving and reopening the round-trip session: names a current preset in the module's saved
# state as if one had been loaded, Set\Mix in place of Default (the same length, so the sizes the
# state's headers carry still hold).
set -euo pipefail
session="$Q58_SESSION_DIR/roundtrip.ardour"
chunk=$(grep -o '<chunk>[^<]*</chunk>' "$session" | head -1 | sed 's/<[/]*chunk>//g')
renamed=$(printf '%s' "$chunk" | base64 -d \
    | sed 's/"fq_q58_presetname" value="Default"/"fq_q58_presetname" value="Set\\Mix"/' | base64 -w0)
[ "$renamed" != "$chunk" ] || { echo "no current preset name in the saved state"; exit 1; }
python3 - "$session" "$chunk" "$renamed" <<'PY'
import sys
path, old, new = sys.argv[1:]
text = open(path).read()
open(path, "w").write(text.replace(old, new, 1))
PY
