#!/usr/bin/env bash
# Two stations (two homes, two machine names) on one account set on a PostgreSQL server: the set is loaded
# with qav-demo-data --server, both consoles start on it at the same moment and stand up with their
# dashboards, and both show the figures a console shows on the same set made as a file.
# Run beside a private server: qav-test-with-pg two_stations_server.sh BIN DEMO
set -euo pipefail
bin="$1"
demo="$2"
source "$(dirname "$0")/stations.sh"
: "${QAV_TEST_PG_SOCKET:?run under qav-test-with-pg}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Never the session bus of whoever runs the tests: a bus that is not there.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
server="Provider=PostgreSQL;Data Source=$QAV_TEST_PG_SOCKET;User ID=$QAV_TEST_PG_USER;Initial Catalog=$QAV_TEST_PG_DATABASE"
mkdir -p "$work/a" "$work/b/data" "$work/file"
QAV_HOME="$work/a" "$demo" --server "$server" --number 101 --documents 300 --quiet
QAV_HOME="$work/file" "$demo" --number 101 --documents 300 --quiet
# The second station lists the same set in its catalogue.
cp "$work/a/data/AccountSets.db" "$work/b/data/"
grep -q "Provider=PostgreSQL" "$work/b/data/AccountSets.db"

if ! QAV_HOME="$work/file" "$bin/qav-console" --headless "$(QAV_HOME="$work/file" "$bin/qav-ulm-params" --number 101)" \
    >"$work/file.out" 2>"$work/file.err"; then
    echo "the console did not start on the file" >&2
    cat "$work/file.err" >&2
    exit 1
fi
pids=()
for station in a b; do
    as_station "STATION-${station^^}" env QAV_HOME="$work/$station" sh -c \
        '"$0/qav-console" --headless "$("$0/qav-ulm-params" --number 101)"' "$bin" \
        >"$work/$station.out" 2>"$work/$station.err" &
    pids+=("$!")
done
for i in 0 1; do
    station=$([ "$i" = 0 ] && echo a || echo b)
    station_stood_up "${pids[$i]}" "$station" "on the server set: "
    # The board and the first analysis: everything after the title and the status bar.
    if ! diff <(tail -n +3 "$work/file.out") <(tail -n +3 "$work/$station.out") >&2; then
        echo "station $station shows other figures on the server set than on the file" >&2
        exit 1
    fi
done
echo "two stations on one server set: both started and showed the file's figures"
