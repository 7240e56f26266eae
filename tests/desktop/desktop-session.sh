# SPDX-FileCopyrightText: 2026 The Brevito developers
# SPDX-License-Identifier: MIT
# Shared by the desktop tests and bench/measure-idle: a real X display with
# openbox (and, when asked, a trayer tray) on a private session bus, torn down
# when the caller ends. Source it with the caller's name in `test_name`.

for tool in Xvfb openbox trayer xdotool xwininfo xprop import identify convert dbus-daemon; do
    command -v "$tool" >/dev/null || { echo "$test_name: $tool is missing (scripts/install-dependencies installs it)"; exit 1; }
done

work=$(mktemp -d)
mkdir -m 700 "$work/runtime"
pids=()
cleanup() {
    # The program first, the bus and the display after it.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Waits (up to 30 s of real time by default, for a loaded machine) until the
# command succeeds: await [-s SECONDS] command...
await() {
    local seconds=30
    if [[ $1 == -s ]]; then seconds=$2; shift 2; fi
    for _ in $(seq $((seconds * 10))); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "$test_name: gave up waiting for: $*"
    return 1
}

fail() { echo "$test_name: $*"; cat "$work/brevito.log"; exit 1; }

# The display and its window manager. A display that comes up without its
# window manager is started afresh, with what both said shown, a few times
# before the test gives up.
start_display() {
    local attempt
    for attempt in 1 2 3; do
        try_display && return 0
        echo "$test_name: no window manager on the display (attempt $attempt); Xvfb and openbox said:"
        cat "$work/xvfb.log" "$work/openbox.log" 2>/dev/null || true
        kill "${display_pids[@]}" 2>/dev/null || true
        wait "${display_pids[@]}" 2>/dev/null || true
    done
    exit 1
}

try_display() {
    rm -f "$work/display"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    display_pids=($!)
    pids+=($!)
    await test -s "$work/display" || return 1
    export DISPLAY=":$(cat "$work/display")"
    openbox >"$work/openbox.log" 2>&1 &
    display_pids+=($!)
    pids+=($!)
    await -s 15 window_manager_running
}

window_manager_running() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }

start_tray() {
    trayer --edge top --align right --widthtype request --height 24 --SetDockType true >/dev/null 2>&1 &
    pids+=($!)
    await xdotool search --class trayer
}

# A private session bus, ended with the test: the secret store it starts goes with it.
start_bus() {
    dbus-daemon --session --nofork --print-address=3 3>"$work/bus" >/dev/null 2>&1 &
    pids+=($!)
    await test -s "$work/bus"
}

# Runs the program in the test's session: brevito_in_session program args...
brevito_in_session() {
    DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/bus") XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" \
        XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" LANG=C.UTF-8 QT_QPA_PLATFORM=xcb "$@"
}

# The program itself takes the background shell's place, so its pid is Brevito's.
launch_brevito() {
    brevito_in_session exec "$program" >"$work/brevito.log" 2>&1 &
    brevito_pid=$!
    pids+=("$brevito_pid")
}

# A second launch in the same session must hand over to the running copy and end.
launch_again() {
    local second
    second=$(brevito_in_session timeout 30 "$program" 2>&1) || fail "a second launch failed: $second"
    [[ $second == *"already running"* ]] || fail "a second launch did not hand over: $second"
}

# The visible window with exactly this title.
visible_window() { xdotool search --onlyvisible --name "^$1\$" | head -1 | grep .; }

geometry() { xwininfo -id "$1" | awk -F: '/Absolute upper-left X/ {x=$2} /Absolute upper-left Y/ {y=$2}
    /Width/ {w=$2} /Height/ {h=$2} END {print x+0, y+0, w+0, h+0}'; }
