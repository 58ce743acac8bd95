#!/usr/bin/env bash
# The console on a real X server (Xvfb, no window manager), driven as a person drives it with xdotool: it
# starts into the demo set, a dashboard link opens its function window, the window list goes back to the
# dashboard, the report settings open and close, and closing through the system menu asks the exit question,
# which is confirmed. Exit status 0.
#   desktop_smoke.sh <folder of qav-console and qav-ulm-params> <qav-demo-data>
# SMOKE_SHOTS=<folder> keeps a screenshot of each step (ImageMagick's import), for finding out what went wrong.
set -euo pipefail
bin="$1"
demo="$2"
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/install-deps)" >&2; exit 1; }
done
work="$(mktemp -d)"
console=""
xvfb=""
busd=""
cleanup() {
    if [ -n "$console" ] && kill -0 "$console" 2>/dev/null; then kill "$console" 2>/dev/null || true; fi
    if [ -n "$busd" ]; then kill "$busd" 2>/dev/null || true; fi
    if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export QAV_HOME="$work/home"
"$demo" --documents 300 --quiet
params="$("$bin/qav-ulm-params" --number 001)"

# A private display: Xvfb picks a free number and writes it to fd 3. Another X server starting at the same
# moment can leave a display that answers nobody; such a server is let go and another one started.
# -noreset: by default the server resets itself whenever its last client leaves, and every xdotool call below
# is a client that comes and goes; a client connecting during a reset is turned away, and the console, which
# starts while the script polls for its window, then fails with "could not connect to display".
start_xvfb() {
    rm -f "$work/display"
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    exec 3>&-
    for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
    [ -s "$work/display" ] || return 1
    export DISPLAY=":$(head -1 "$work/display")"
    for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && return 0; sleep 0.1; done
    return 1
}
for attempt in 1 2 3; do
    start_xvfb && break
    echo "smoke: the X server of attempt $attempt did not answer" >&2
    cat "$work/xvfb.log" >&2
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    xvfb=""
    [ "$attempt" -lt 3 ] || exit 1
done
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# A private session bus: the console serves it from the desktop's loop, and a second start reaches it there.
dbus-daemon --session --nofork --nopidfile --print-address=4 4>"$work/bus" >/dev/null 2>&1 &
busd=$!
for _ in $(seq 100); do [ -s "$work/bus" ] && break; sleep 0.1; done
[ -s "$work/bus" ] || { echo "smoke: the session bus did not start" >&2; exit 1; }
export DBUS_SESSION_BUS_ADDRESS="$(head -1 "$work/bus")"

# libdbus (which Qt's X platform uses for the desktop's accessibility bus) keeps a buffer for the life of the
# process; sanitizer builds report it at exit. Only that library is let off.
printf 'leak:libdbus-1.so\n' >"$work/lsan"
export LSAN_OPTIONS="suppressions=$work/lsan${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
"$bin/qav-console" "$params" >"$work/out" 2>"$work/err" &
console=$!

app="翎川QAV蓝版米德报表"
step=0
shot() {
    [ -n "${SMOKE_SHOTS:-}" ] || return 0
    step=$((step + 1))
    mkdir -p "$SMOKE_SHOTS"
    import -window root "$SMOKE_SHOTS/$step-$1.png" 2>/dev/null || true
}
fail() {
    shot failed
    echo "smoke: $*" >&2
    echo "--- windows (the keyboard's focus: $(xdotool getwindowfocus 2>&1))" >&2
    xdotool search --onlyvisible --name '.' 2>/dev/null | while read -r w; do
        echo "$w $(xdotool getwindowname "$w" 2>&1)"
    done >&2 || true
    echo "--- console stdout" >&2
    cat "$work/out" >&2
    echo "--- console stderr" >&2
    cat "$work/err" >&2
    if ! kill -0 "$xvfb" 2>/dev/null; then echo "--- the X server has gone" >&2; fi
    echo "--- X server log" >&2
    cat "$work/xvfb.log" >&2
    exit 1
}
# Runs the check until it holds, for up to 90 s (the sanitizer build under load takes its time), as long as
# the console runs.
eventually() {
    for _ in $(seq 900); do
        "$@" && return 0
        kill -0 "$console" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
# The id of a visible top-level window whose title matches the pattern.
shown() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 | grep .; }
not_shown() { ! shown "$1" >/dev/null; }
focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
await_window() { eventually shown "$1"; }
await_gone() { eventually not_shown "$1"; }
title() { xdotool getwindowname "$main" 2>/dev/null || true; }
title_is() { [ "$(title)" = "$1" ]; }
title_left() { t="$(title)" && [ -n "$t" ] && [ "$t" != "$1" ]; }
await_title() { eventually title_is "$1"; }
# A press held long enough for Qt's popups on a server without a window manager (xdotool's click is too
# fast: the menu opens and closes at once). Coordinates are relative to the main window.
press_at() {
    xdotool mousemove --sync "$1" "$2"
    sleep 0.2
    xdotool mousedown 1
    sleep 0.15
    xdotool mouseup 1
    sleep 0.3
}
click_at() { press_at $((ox + $1)) $((oy + $2)); }

main="$(await_window "^$app - \[主界面\]\$")" || fail "the main window did not appear"
eval "$(xdotool getwindowgeometry --shell "$main")"
ox=$X
oy=$Y
ww=$WIDTH
wh=$HEIGHT
# The model's 800x600 window counts its caption and borders, which a window manager draws outside Qt's
# window: Qt's window holds the model's client area with Qt's menu and status bars (792x570 at 96 dpi).
[ "$ww" -ge 780 ] && [ "$wh" -ge 560 ] || fail "the main window is ${ww}x${wh}"
# The dashboard's board and analysis fill in after the window shows.
sleep 2
shot dashboard

# The first link of the dashboard's left panel opens its function window, maximised in front: the title
# shows its caption once, as the model composes it.
click_at 75 125
eventually title_left "$app - [主界面]" || fail "the link opened nothing"
sleep 1
t="$(title)"
shot function
[[ "$t" =~ ^"$app - ["[^]]+"]"$ ]] || fail "the title after the link is '$t'"

# A menu of the menu bar pops up as a window of the program's own (its class) without a title; it takes the
# keys once it shows.
menu_shown() { xdotool search --onlyvisible --class '^qav-console$' 2>/dev/null | grep -vx "$main" | grep -q .; }
# Back to the dashboard through the window list: 窗口(&W) opens; the list of windows ends it, the dashboard
# first, the function window last.
click_at 152 9
eventually menu_shown || fail "the window menu did not open"
shot window-menu
xdotool key Up
sleep 0.1
xdotool key Up
sleep 0.1
xdotool key Return
await_title "$app - [主界面]" || fail "the window list did not bring the dashboard back (title '$(title)')"
shot back

# The report settings: the picture button at the bottom of the right panel; a modal window.
click_at $((ww - 82)) $((wh - 40))
settings="$(await_window '^报表设置$')" || fail "the report settings did not open"
sleep 1
shot settings
eval "$(xdotool getwindowgeometry --shell "$settings")"
# Its 退出 button, at the bottom right of the window.
press_at $((X + WIDTH - 50)) $((Y + HEIGHT - 15))
await_gone '^报表设置$' || fail "the report settings did not close"
[ "$(title)" = "$app - [主界面]" ] || fail "the title after the settings is '$(title)'"
shot settings-closed

# A second start asks the running console, over the bus, to bring its window to the front, and ends at once
# (well before the bus's own time-out of calls).
second_start=$(date +%s)
if timeout 60 "$bin/qav-console" "$params" >"$work/second.out" 2>"$work/second.err"; then
    fail "a second console started"
fi
[ $(($(date +%s) - second_start)) -lt 20 ] || fail "the second start waited for the running console"
kill -0 "$console" 2>/dev/null || fail "the running console went when a second one started"
shot activated
# 系统(&S) -> 退出系统 (its fifth item), then the exit question, confirmed with 是(&Y).
click_at 44 9
eventually menu_shown || fail "the system menu did not open"
shot system-menu
for _ in 1 2 3 4 5; do
    xdotool key Down
    sleep 0.1
done
xdotool key Return
question="$(await_window '^翎川提示$')" || fail "no exit question"
# The box takes the keys once it has the focus (on a loaded machine a while after it shows).
eventually focused "$question" || fail "the exit question did not take the focus"
shot question
xdotool key y
for _ in $(seq 600); do
    kill -0 "$console" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$console" 2>/dev/null; then fail "the console did not end"; fi
status=0
wait "$console" || status=$?
console=""
[ "$status" -eq 0 ] || fail "the console ended with status $status"
echo "smoke: passed"
