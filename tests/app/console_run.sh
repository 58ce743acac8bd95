#!/usr/bin/env bash
# The console as the README's run command starts it: a fresh home, a small demo account set, the pass-through
# login into it. It must stand up with its main window, board and first analysis, and close cleanly.
set -euo pipefail
bin="$1"
demo="$2"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
# Never the session bus of whoever runs the tests: a bus that is not there.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$home/no-session-bus"
export QAV_HOME="$home"
"$demo" --documents 300 --quiet
out="$("$bin/qav-console" --headless "$("$bin/qav-ulm-params" --number 001)" 2>"$home/boxes")"
printf '%s\n' "$out"
grep -q -- '- \[主界面\]' <<<"$out"
grep -q '今日交易' <<<"$out"
grep -q '销售毛利分析' <<<"$out"
grep -q '是否确认退出' "$home/boxes"
# Nothing but the closing question may have reached the terminal as a box.
if grep -v '是否确认退出' "$home/boxes" | grep -q .; then
    cat "$home/boxes" >&2
    exit 1
fi
# A second run with a wrong password is refused and starts nothing.
if "$bin/qav-console" --headless "$(echo wrong | "$bin/qav-ulm-params" --number 001 --password-stdin)" >/dev/null 2>"$home/boxes"; then
    echo "a wrong password started the console" >&2
    exit 1
fi
grep -q '自动登录账套失败' "$home/boxes"
# Without a display the console says so and runs headless.
if env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin/qav-console" "$(echo wrong | "$bin/qav-ulm-params" --number 001 --password-stdin)" >/dev/null 2>"$home/boxes"; then
    echo "a wrong password started the console" >&2
    exit 1
fi
grep -q 'no display' "$home/boxes"
# A copy of the program without its files beside it says why it does not start.
cp "$bin/qav-console" "$home/qav-console"
if "$home/qav-console" --headless >/dev/null 2>"$home/boxes"; then
    echo "the console started without its local file" >&2
    exit 1
fi
grep -q 'QAV_Mird.dat' "$home/boxes"
"$bin/qav-console" --help | grep -q -- '-Embedding'
"$bin/qav-console" --version | grep -q '^qav-console [0-9]'
