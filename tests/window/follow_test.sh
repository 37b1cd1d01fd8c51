#!/bin/bash
# curview --follow in its window under Xvfb, against curview-render of the
# same rows: run under an X server of its own (with_xvfb.sh) with a 1024x768 screen.
#   follow_test.sh CURVIEW CURVIEW_RENDER WINDOW_TOOL WORK_DIRECTORY
# A table file gets rows appended in bursts, is idle for a few seconds (the
# viewer must use no CPU then), is truncated and rewritten, and is replaced;
# after each step the window must show what curview-render writes for the
# file as it stands. A table arriving on standard input in bursts is shown as
# it comes, every row kept beyond 16000 as well. A zoomed view stays
# where it was while rows come. A stream that never pauses is followed
# without end. ESC ends a follow at once, and so does closing the window.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/viewer_lib.sh"
curview=$1 render=$2 tool=$3
window_test_begin "$4"
cd "$work" && work=$(pwd) || exit 1
idle_tick_limit=2  # clock ticks (1/100 s) an idle follow may use in idle_seconds
idle_seconds=3

# Waits for the window titled "curview - NAME" of the run RUN, or "curview - NAME (NOTES)" where the
# extended pattern NOTES is given; sets window.
#   find_window NAME RUN [NOTES]
find_window() {
    local pattern
    pattern=$(viewer_title "$1")
    [ $# -lt 3 ] || pattern="${pattern%\$}( \\($3\\))?\$"
    window=$(wait_for_window "$pattern")
    [ -n "$window" ] || { fail "$2: no window titled 'curview - $1'"; return 1; }
}

# Clock ticks of user and system time the process has used.
cpu_ticks() {
    awk '{ print $14 + $15 }' "/proc/$1/stat"
}

# ---- A table file: appended bursts, idle, truncated, replaced, ESC ----
printf 'time,level,flow\n0,1,2\n1,3,1\n2,2,4\n' > live.csv
if start_viewer file "$(viewer_title live.csv)" "$curview" --follow live.csv; then
    expect_render_screen file-01 live.csv
    for burst in 1 2 3 4 5; do
        for row in 1 2 3 4 5 6 7 8; do
            n=$((burst * 10 + row))
            echo "$n,$((n % 7)),$((n * n % 11))" >> live.csv
        done
        sleep 0.05
    done
    expect_render_screen file-02 live.csv
    before=$(cpu_ticks "$pid")
    sleep "$idle_seconds"
    after=$(cpu_ticks "$pid")
    [ $((after - before)) -le "$idle_tick_limit" ] ||
        fail "idle follow used $((after - before)) clock ticks in $idle_seconds s"
    printf 'time,level\n0,5\n1,3\n2,4\n' > live.csv
    expect_render_screen file-03 live.csv
    printf 'time,flow\n0,1\n1,3\n2,1\n3,9\n' > replacement.csv
    mv replacement.csv live.csv
    expect_render_screen file-04 live.csv
    echo "4,2" >> live.csv
    expect_render_screen file-05 live.csv
    focus_window file
    xdotool key Escape
    expect_end file 5
fi

# ---- A native file is read again whole at every change ----
printf 'Native\nX\nY\nA,B\n3,1\n1,2\n2,3\n3,1\n' > live.dat
if start_viewer native "$(viewer_title live.dat)" "$curview" --follow live.dat; then
    expect_render_screen native-01 live.dat
    printf 'Native again\nX\nY\nA\n4,0\n0,1\n1,5\n2,2\n3,3\n' > live.dat
    expect_render_screen native-02 live.dat
    # A count line not yet written keeps the picture that was shown.
    printf 'Half\nX\n' > live.dat
    sleep 0.5
    "$tool" compare "$window" native-02-expected.png 2 native-03-captured.png ||
        fail "native-03: a half-written native file changed the picture"
    "$tool" close "$window"
    expect_end native 5
fi

# ---- Standard input in bursts, then every row of 20000 more ----
rm -f feed
mkfifo feed
exec 3<> feed
"$curview" --follow -f csv - < feed > stdin.out 2> stdin.err &
pid=$!
printf 'n,square\n' >&3
for n in 0 1 2; do echo "$n,$((n * n))" >&3; done
if find_window "standard input" stdin; then
    printf 'n,square\n0,0\n1,1\n2,4\n' > rows.csv
    expect_render_screen stdin-01 -f csv - < rows.csv
    for burst in 1 2 3; do
        for row in 0 1 2 3; do
            n=$((burst * 4 + row - 1))
            echo "$n,$((n * n))" >&3
            echo "$n,$((n * n))" >> rows.csv
        done
        sleep 0.05
    done
    expect_render_screen stdin-02 -f csv - < rows.csv
    before=$(cpu_ticks "$pid")
    sleep "$idle_seconds"
    after=$(cpu_ticks "$pid")
    [ $((after - before)) -le "$idle_tick_limit" ] ||
        fail "idle follow of a stream used $((after - before)) clock ticks in $idle_seconds s"
    # Zoomed in: a new row leaves the view where the user put it (the panel shows the new
    # full range); the typed bounds lie within the full range before and after the row.
    zoom="150 Enter F10 8 Enter F10 0 Enter"
    focus_window stdin
    xdotool key 1 5 0 Return F10 8 Return F10 0 Return
    expect_render_screen stdin-03 -f csv - $zoom < rows.csv
    echo "30,5000" >&3
    echo "30,5000" >> rows.csv
    expect_render_screen stdin-04 -f csv - $zoom < rows.csv
    # F9 goes back to full scale, which then follows the rows again.
    xdotool key F9
    expect_render_screen stdin-05 -f csv - $zoom F9 < rows.csv
    echo "31,10" >&3
    echo "31,10" >> rows.csv
    expect_render_screen stdin-06 -f csv - $zoom F9 < rows.csv
    # 20000 rows more: every row is kept, beyond 16000 as a long table.
    seq 100 20099 | awk '{ print $1 "," ($1 % 97) }' >&3
    { cat rows.csv; seq 100 20099 | awk '{ print $1 "," ($1 % 97) }'; } > newest.csv
    expect_render_screen stdin-07 -f csv - $zoom F9 < newest.csv
    "$tool" close "$window"
    expect_end stdin 5
fi
exec 3>&-

# ---- A stream that never pauses: read a slice at a time, never refused, ESC still at once ----
rm -f flood
mkfifo flood
"$curview" --follow -f csv - < flood > flood.out 2> flood.err &
pid=$!
(echo 'n,level'; exec yes 1,2) > flood &
feeder=$!
# The stream is cut to its newest rows, which the title notes, maybe before the window is seen.
if find_window "standard input" flood "stream cut"; then
    sleep 3  # far more than the 64 MiB a stream read to its end may bring
    kill -0 "$pid" 2> /dev/null || fail "flood: curview ended while the stream flowed"
    if grep -q 'the stream keeps only its newest rows' flood.err; then
        # Noted at the load after the cut: looked for a while.
        for _ in $(seq 30); do
            title=$(xdotool getwindowname "$window")
            [ "$title" = "curview - standard input (stream cut)" ] && break
            sleep 0.1
        done
        [ "$title" = "curview - standard input (stream cut)" ] || fail "flood: the title does not note the cut: $title"
    fi
    focus_window flood
    xdotool key Escape
    expect_end flood 5
fi
kill "$feeder" 2> /dev/null
wait "$feeder" 2> /dev/null

# The first load of the flood may already hold more than 16000 rows and says so, and the stream cut to
# its newest rows says so once; nothing else.
cut='^curview: standard input: the stream keeps only its newest rows, about [0-9]* MiB of them, from here on$'
if grep -v -e '^curview: standard input: [0-9]* oldest rows\? left out, at most 16000 points are drawn$' -e "$cut" \
    flood.err > flood.other; then
    fail "flood.err holds more than the report of the oldest rows and of the cut: $(head -c 300 flood.other)"
fi
[ "$(grep -c -e "$cut" flood.err)" -le 1 ] || fail "flood.err says the cut more than once"
for log in file.err native.err stdin.err; do
    [ ! -s "$log" ] || fail "$log is not empty: $(head -c 300 "$log")"
done
window_test_end "follow test"
