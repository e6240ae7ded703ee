# Sourced by the GUI test runners: a throw-away home of the test's own (with its XDG folders), so
# that nothing the module writes lands anywhere that matters. The runner names in `owned` the
# variables that hold the pids of what it starts; on exit those processes and then the X server
# are ended and the home removed.
enter_test_home() {
    home=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
    xvfb=
    trap leave_test_home EXIT
    export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
           XDG_CACHE_HOME="$home/.cache" XDG_DOCUMENTS_DIR="$home/Documents"
}

leave_test_home() {
    local name pid
    for name in ${owned:-} xvfb; do
        pid=${!name:-}
        if [ -n "$pid" ]; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    rm -rf "$home"
}
