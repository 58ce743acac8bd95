#!/usr/bin/env bash
# Two stations starting at once on a server set both bring the dashboard's report table in step with the
# report catalogue: both must stand up, whichever writes first. The moment they meet is made certain: another
# session of the server holds the table's making (round "make", a set no station has opened) or one report's
# copy (round "copy", reports new to the table) in an open transaction, so that station a waits inside its
# sync; station b starts while a waits, and then the other session gives way. The table holds every report
# the catalogue offers at the end (its key lets none in twice).
# Run beside a private server: qav-test-with-pg report_table_in_turn.sh BIN DEMO
set -euo pipefail
bin="$1"
demo="$2"
source "$(dirname "$0")/stations.sh"
: "${QAV_TEST_PG_SOCKET:?run under qav-test-with-pg}"
command -v psql >/dev/null || { echo "psql is not installed (scripts/install-deps)" >&2; exit 1; }
work="$(mktemp -d)"
holder=""
cleanup() {
    if [ -n "$holder" ]; then kill "$holder" 2>/dev/null || true; fi
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
server="Provider=PostgreSQL;Data Source=$QAV_TEST_PG_SOCKET;User ID=$QAV_TEST_PG_USER;Initial Catalog=$QAV_TEST_PG_DATABASE"
mkdir -p "$work/a" "$work/b/data"
QAV_HOME="$work/a" "$demo" --server "$server" --number 101 --documents 300 --quiet
cp "$work/a/data/AccountSets.db" "$work/b/data/"

psql=(psql -X -q -v ON_ERROR_STOP=1 -h "$QAV_TEST_PG_SOCKET" -U "$QAV_TEST_PG_USER" -d "$QAV_TEST_PG_DATABASE")
sql() { "${psql[@]}" -t -A -c "$1"; }
# Sessions of the set's database (the holder's and the stations') waiting for a lock, and those idle inside a
# transaction (the holder, once it holds).
waiting() { sql "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND wait_event_type = 'Lock'"; }
holding() { sql "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND state = 'idle in transaction'"; }
# Waits up to 120 s (a loaded machine starts a sanitizer build slowly) for `check` to print `want`, as long
# as the stations started so far run.
await() {
    local want="$1" check="$2" what="$3"
    for _ in $(seq 1200); do
        [ "$($check)" = "$want" ] && return 0
        for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null || break 2; done
        sleep 0.1
    done
    [ "$($check)" = "$want" ] && return 0
    echo "round $round: $what" >&2
    sql "SELECT pid, state, wait_event_type, wait_event, left(query, 80) FROM pg_stat_activity WHERE datname = current_database()" >&2
    stations_said a b
    return 1
}
start_station() {
    local station="$1"
    as_station "STATION-${station^^}" env QAV_HOME="$work/$station" sh -c \
        '"$0/qav-console" --headless "$("$0/qav-ulm-params" --number 101)"' "$bin" \
        >"$work/$station.out" 2>"$work/$station.err" &
    pids+=("$!")
}

reports="SELECT FRptID, FRptName, FRptName_Cht, FRptName_EN, FSysName, FYear, FPeriod, FOwner, FRptType, FRptData,
    FPrinterBuf, FLastOperator, FLastDate, F500, F1001, '0' FROM t_Rpt_Content WHERE FRptType = 1 AND FVisibleInList = '1'"
for round in make copy; do
    case "$round" in
    make) hold="CREATE TABLE t_Rpt_Content_Mird (FRptID int);" ;;
    copy)
        sql "DELETE FROM t_Rpt_Content_Mird"
        hold="INSERT INTO t_Rpt_Content_Mird $reports LIMIT 1;"
        ;;
    esac
    pids=()
    rm -f "$work/hold"
    mkfifo "$work/hold"
    "${psql[@]}" <"$work/hold" >"$work/holder.out" 2>&1 &
    holder=$!
    exec 5>"$work/hold"
    echo "BEGIN; $hold" >&5
    await 1 holding "the other session did not begin its transaction" || { cat "$work/holder.out" >&2; exit 1; }
    start_station a
    await 1 waiting "station a did not reach the held table" || exit 1
    start_station b
    await 2 waiting "station b did not reach the sync while station a waited" || exit 1
    echo "ROLLBACK;" >&5
    exec 5>&-
    wait "$holder"
    holder=""
    station_stood_up "${pids[0]}" a "round $round: "
    station_stood_up "${pids[1]}" b "round $round: "
    copies="$(sql "SELECT count(*) FROM t_Rpt_Content_Mird")"
    offered="$(sql "SELECT count(*) FROM ($reports) r")"
    [ "$copies" = "$offered" ] || { echo "round $round: the report table holds $copies reports, not $offered" >&2; exit 1; }
done
echo "two stations meeting in the report table's sync: both started, every report there"
