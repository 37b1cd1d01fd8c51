#!/bin/bash
# curview where no display can be opened: no X or Wayland display, or only
# SDL's drivers that show nothing (dummy, offscreen). Each run must report the
# graphics error on standard output, end with status 0 and write nothing to
# standard error.
#   no_display_test.sh CURVIEW DATAFILE
set -u
curview=$1 data=$2
failures=0
for driver in "" dummy offscreen; do
    out=$(mktemp) err=$(mktemp)
    if [ -z "$driver" ]; then
        timeout 10 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$curview" "$data" > "$out" 2> "$err"
    else
        timeout 10 env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=$driver "$curview" "$data" > "$out" 2> "$err"
    fi
    status=$?
    label=${driver:-no driver named}
    [ "$status" -eq 0 ] || { echo "FAIL ($label): status $status"; failures=$((failures + 1)); }
    if ! head -c 16 "$out" | grep -qx 'Graphics error: ' ||
        [ "$(tail -c 20 "$out")" != $'\nTerminating Program' ]; then
        echo "FAIL ($label): standard output was:"
        cat "$out"
        failures=$((failures + 1))
    fi
    if [ -s "$err" ]; then
        echo "FAIL ($label): standard error was:"
        cat "$err"
        failures=$((failures + 1))
    fi
    rm -f "$out" "$err"
done
[ "$failures" -eq 0 ] && echo "no-display test passed"
[ "$failures" -eq 0 ]
