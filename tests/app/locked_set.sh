#!/usr/bin/env bash
# An account set that another station keeps locked for longer than the console waits: the console does not
# hang, does not start, and says on the terminal that the set is locked.
set -euo pipefail
bin="$1"
demo="$2"
holder="$3"
home="$(mktemp -d)"
trap 'exec 3>&- 2>/dev/null || true; rm -rf "$home"' EXIT
# Never the session bus of whoever runs the tests: a bus that is not there.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$home/no-session-bus"
export QAV_HOME="$home"
"$demo" --documents 300 --quiet
params="$("$bin/qav-ulm-params" --number 001)"
set="$(ls "$home"/data/accounts/*.db)"
# The holder keeps its lock until its standard input closes.
exec 3> >("$holder" "$set" >"$home/holder.out")
for _ in $(seq 100); do grep -q locked "$home/holder.out" 2>/dev/null && break; sleep 0.1; done
grep -q locked "$home/holder.out"
if timeout 120 "$bin/qav-console" --headless "$params" >"$home/out" 2>"$home/err"; then
    echo "the console started on a locked account set" >&2
    exit 1
fi
cat "$home/err"
grep -q 'locked' "$home/err"
grep -q '自动登录账套失败' "$home/err"
exec 3>&-
