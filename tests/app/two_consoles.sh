#!/usr/bin/env bash
# Two consoles of two users (two homes) start on one account set at the same moment, several times over:
# both stand up with their dashboards every time, whichever reaches the database first.
set -euo pipefail
bin="$1"
demo="$2"
rounds="${3:-3}"
source "$(dirname "$0")/stations.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Never the session bus of whoever runs the tests: a bus that is not there.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
mkdir -p "$work/a" "$work/b/data"
QAV_HOME="$work/a" "$demo" --documents 300 --quiet
# The second home lists the same set in its catalogue (the catalogue names the set's file).
cp "$work/a/data/AccountSets.db" "$work/b/data/"
for round in $(seq "$rounds"); do
    pids=()
    for station in a b; do
        params="$(QAV_HOME="$work/$station" "$bin/qav-ulm-params" --number 001)"
        QAV_HOME="$work/$station" "$bin/qav-console" --headless "$params" >"$work/$station.out" 2>"$work/$station.err" &
        pids+=("$!")
    done
    for i in 0 1; do
        station=$([ "$i" = 0 ] && echo a || echo b)
        station_stood_up "${pids[$i]}" "$station" "round $round: "
    done
done
echo "$rounds rounds of two consoles at once: all started"
