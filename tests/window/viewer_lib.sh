# What the window test scripts share, sourced by each of them (they run under
# an X server of their own, with_xvfb.sh, or start one): a fresh work
# directory and the count of failures, starting the viewer and waiting for its
# window, comparing what the window shows with a PNG and capturing it, and
# waiting for the viewer's end with its status and standard error checked.
# Rests on xdotool and the window helper (window_tool compare).
# Variables it sets or reads: work, failures, pid, window, tool, render.

# Makes WORK the fresh work directory of the script; no failures yet.
window_test_begin() {
    work=$1
    rm -rf "$work" && mkdir -p "$work" || exit 1
    failures=0
}

# Counts a failure and says what it is.
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Milliseconds since the epoch.
now_ms() {
    echo $(($(date +%s%N) / 1000000))
}

# The xdotool search pattern of the viewer's window title for the file NAME: "curview - NAME".
viewer_title() {
    printf '^curview - %s$' "$(printf '%s' "$1" | sed 's/[][\.*^$]/\\&/g')"
}

# Prints the first window whose name matches PATTERN, waiting for it at most 10 s;
# OPTIONS are xdotool search's (--onlyvisible).
#   wait_for_window [OPTION...] PATTERN
wait_for_window() {
    timeout 10 xdotool search --sync "${@:1:$#-1}" --name "${@: -1}" | head -n 1
}

# The same, looking every 10 ms instead of xdotool's half second, for the tests that time
# what comes right after the window appears; gives up early once the process pid has ended.
#   wait_for_window_soon [OPTION...] PATTERN
wait_for_window_soon() {
    local pattern=${*: -1} found
    for _ in $(seq 1000); do
        found=$(xdotool search "${@:1:$#-1}" --name "$pattern" 2> /dev/null | head -n 1)
        [ -n "$found" ] && { echo "$found"; return; }
        kill -0 "$pid" 2> /dev/null || return
        sleep 0.01
    done
}

# Starts COMMAND in the background with its standard output in $work/RUN.out and its
# standard error in $work/RUN.err, and waits for its window titled like PATTERN; sets pid
# and window. Without a window it fails, ends the command and returns 1.
#   start_viewer RUN PATTERN COMMAND [ARGUMENT...]
start_viewer() {
    local run=$1 pattern=$2
    shift 2
    "$@" > "$work/$run.out" 2> "$work/$run.err" &
    pid=$!
    window=$(wait_for_window "$pattern")
    if [ -z "$window" ]; then
        fail "$run: no window titled like '$pattern'"
        kill "$pid" 2> /dev/null
        wait "$pid" 2> /dev/null
        return 1
    fi
}

# Gives the window the keyboard focus, waiting for it at most 10 s.
focus_window() {
    timeout 10 xdotool windowfocus --sync "$window" || fail "$1: the window does not take the keyboard focus"
}

# Checks, polling for a while, that the window shows the PNG EXPECTED; the window as last
# seen goes to CAPTURE.
#   expect_window NAME EXPECTED CAPTURE WHAT
expect_window() {
    "$tool" compare "$window" "$2" 10 "$3" || fail "$1: $4"
}

# Checks that the window shows what curview-render writes for the arguments; its picture
# goes to $work/NAME-expected.png, its standard output to $work/NAME-render.out.
#   expect_render_screen NAME ARGUMENT...
expect_render_screen() {
    local name=$1
    shift
    if ! "$render" "$@" -o "$work/$name-expected.png" > "$work/$name-render.out" 2> "$work/$name-render.err"; then
        fail "$name: curview-render $* failed"
        return
    fi
    expect_window "$name" "$work/$name-expected.png" "$work/$name-captured.png" \
        "the window differs from curview-render after: $*"
}

# Brings the viewer, its window focused, to what MODE names before something happens to it: the
# plot (checked against curview-render), the help screen (checked likewise), or a burst of keys
# still coming in and being drawn.
#   bring_viewer_to RUN MODE DATAFILE
bring_viewer_to() {
    local name=$1 mode=$2 data=$3
    case $mode in
    plot)
        expect_render_screen "$name" "$data"
        ;;
    help)
        xdotool key h
        expect_render_screen "$name" "$data" h
        ;;
    burst)
        xdotool key --delay 0 $(printf 'F8 F7 %.0s' $(seq 40)) &
        sleep 0.1
        ;;
    esac
}

# Waits at most SECONDS for the viewer to end, looking every 5 ms; answers 0 when it has ended.
wait_gone() {
    local tries=$(($1 * 200)) i
    for ((i = 0; i < tries; i++)); do
        kill -0 "$pid" 2> /dev/null || return 0
        sleep 0.005
    done
    ! kill -0 "$pid" 2> /dev/null
}

# Waits at most SECONDS for the viewer to end (killing it after that) and checks that it
# ended with status 0; sets status.
#   expect_end RUN SECONDS
expect_end() {
    wait_gone "$2" || {
        fail "$1: curview still running $2 s later"
        kill -9 "$pid"
    }
    wait "$pid"
    status=$?
    [ "$status" -eq 0 ] || fail "$1: curview ended with status $status"
}

# Checks that the viewer's run RUN wrote nothing to standard error.
expect_quiet() {
    if [ -s "$work/$1.err" ]; then
        fail "$1: curview wrote to standard error:"
        cat "$work/$1.err"
    fi
}

# Ends the script: status 1 with the count of failures, else status 0 and "NAME passed".
window_test_end() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures failures; files in $work"
        exit 1
    fi
    echo "$1 passed"
    exit 0
}
