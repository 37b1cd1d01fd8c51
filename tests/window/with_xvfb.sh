#!/bin/bash
# Runs a command under an X server of its own: Xvfb on a display number the
# server picks itself (-displayfd), so that runs side by side, of this suite or
# of another, never take the same number. The server ends with the command.
#   with_xvfb.sh SCREEN COMMAND [ARGUMENT...]     SCREEN as WIDTHxHEIGHTxDEPTH
set -u
screen=$1
shift
scratch=$(mktemp -d) || exit 1
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3> "$scratch/display" 2> "$scratch/server.err" &
server=$!
for _ in $(seq 400); do
    [ -s "$scratch/display" ] && break
    kill -0 "$server" 2> /dev/null || break
    sleep 0.025
done
if [ ! -s "$scratch/display" ]; then
    echo "with_xvfb: the X server did not start:"
    cat "$scratch/server.err"
    kill "$server" 2> /dev/null
    wait "$server" 2> /dev/null
    rm -rf "$scratch"
    exit 1
fi
export DISPLAY=":$(head -n 1 "$scratch/display")"
"$@"
status=$?
kill "$server" 2> /dev/null
wait "$server" 2> /dev/null
rm -rf "$scratch"
exit "$status"
