#!/usr/bin/env bash
# Two stations at work on one account set at once, each a process of its own with its own home, its own
# installation folder (its own local file) and its own machine name, steered step by step:
#   - a network task lock taken by one refuses the clashing task to the other and allows the others; once
#     released the other gets it; a lock of a station that died stays until its machine clears it;
#   - the report choice saved by one is seen by the other after its re-login, while the function entries
#     chosen stay in each station's local file.
# KIND is "server" (run beside a private server: qav-test-with-pg two_stations_at_work.sh server ...) or
# "file" (the set is a file both stations open).
#   two_stations_at_work.sh KIND CONSOLE_DIR DEMO_DATA STATION
set -euo pipefail
kind="$1"
bin="$2"
demo="$3"
station_program="$4"
source "$(dirname "$0")/stations.sh"
work="$(mktemp -d)"
declare -A pid_of in_of out_of won
cleanup() {
    for s in "${!pid_of[@]}"; do
        kill -9 "${pid_of[$s]}" 2>/dev/null || true
        wait "${pid_of[$s]}" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
# A station that is gone makes a write to it fail, not end this script before it cleans up.
trap '' PIPE
# Never the session bus of whoever runs the tests: a bus that is not there.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"

mkdir -p "$work/a/data" "$work/b/data"
case "$kind" in
server)
    : "${QAV_TEST_PG_SOCKET:?run under qav-test-with-pg}"
    QAV_HOME="$work/a" "$demo" --number 101 --documents 300 --quiet --server \
        "Provider=PostgreSQL;Data Source=$QAV_TEST_PG_SOCKET;User ID=$QAV_TEST_PG_USER;Initial Catalog=$QAV_TEST_PG_DATABASE"
    ;;
file) QAV_HOME="$work/a" "$demo" --number 101 --documents 300 --quiet ;;
*) echo "unknown kind $kind" >&2; exit 2 ;;
esac
# The second station lists the same set in its catalogue.
cp "$work/a/data/AccountSets.db" "$work/b/data/"
for s in a b; do
    # Each station is installed on its own machine: the local file beside the program is its own.
    mkdir -p "$work/$s/program"
    cp "$bin/QAV_Mird.dat" "$work/$s/program/"
    ln -s "$(readlink -f "$bin/resources")" "$work/$s/program/resources"
done

fail() {
    echo "$*" >&2
    stations_said a b
    exit 1
}

# start STATION: the station's process under the machine name STATION-<upper case>, its input and output
# held open here; waits for its "ready" line.
start() {
    local s="$1" name="STATION-${1^^}" params
    params="$(QAV_HOME="$work/$s" "$bin/qav-ulm-params" --number 101)"
    rm -f "$work/$s.in" "$work/$s.out"
    mkfifo "$work/$s.in" "$work/$s.out"
    local run=(env QAV_HOME="$work/$s" "$station_program" --program-folder "$work/$s/program" "$params")
    if uts_namespaces; then
        run=(unshare --uts sh -c 'hostname "$0" && exec "$@"' "$name" "${run[@]}")
    else
        # No namespace to give the process a machine name of its own: the station is told its name.
        run+=(--machine "$name")
    fi
    # A simple command, so that the process id is the station's own (it is killed by it below).
    "${run[@]}" <"$work/$s.in" >"$work/$s.out" 2>>"$work/$s.err" &
    pid_of[$s]=$!
    local fd
    exec {fd}>"$work/$s.in"
    in_of[$s]=$fd
    exec {fd}<"$work/$s.out"
    out_of[$s]=$fd
}

# ready STATION: its first line names it by its own machine name.
ready() {
    local s="$1" line=""
    read -r -t 300 -u "${out_of[$s]}" line || fail "station $s did not start (no answer)"
    [ "$line" = "ready STATION-${s^^}" ] || fail "station $s did not start as STATION-${s^^}: '$line'"
}

# ask STATION COMMAND: the station's one-line answer in $answer.
ask() {
    local s="$1"
    shift
    echo "$*" >&"${in_of[$s]}" 2>/dev/null || fail "station $s is gone; it was asked: $*"
    answer=""
    read -r -t 300 -u "${out_of[$s]}" answer || fail "station $s gave no answer to: $*"
    case "$answer" in error*) fail "station $s: $* -> $answer" ;; esac
}

# expect STATION COMMAND ANSWER
expect() {
    local s="$1" command="$2" want="$3"
    ask "$s" "$command"
    [ "$answer" = "$want" ] || fail "station $s: $command -> '$answer', expected '$want'"
}

# task_of STATION COMMAND: the task id a lock command got, which must be one.
task_of() {
    ask "$1" "$2"
    case "$answer" in "task "[1-9]*) task="${answer#task }" ;; *) fail "station $1: $2 refused ($answer)" ;; esac
}

close_pipes() {
    local in="${in_of[$1]}" out="${out_of[$1]}"
    exec {in}>&- {out}<&-
}

# stop STATION: closes the station as its user would; it must end cleanly.
stop() {
    local s="$1"
    echo quit >&"${in_of[$s]}"
    close_pipes "$s"
    wait "${pid_of[$s]}" || fail "station $s did not end cleanly"
    unset "pid_of[$s]"
    # No error reached its person: the only boxes are the saves' and the closing question.
    if grep '^\[' "$work/$s.err" | grep -v '保存成功!\|是否确认退出' | grep -q .; then
        fail "station $s showed a box it should not have"
    fi
}

# Both stations start on the set at the same moment.
start a
start b
ready a
ready b

# ---- network task locks
lock="lock 3 F01 1 2026 4"
task_of a "$lock"
held="$task"
expect b "$lock" "task 0"
ask b locks
[[ " ${answer#locks} " == *" STATION-A:F01:$held "* ]] || fail "station b does not see station a's lock: $answer"
# Another period of the same function, and another function of the same period, are free.
task_of b "lock 3 F01 1 2026 5"
other_period="$task"
task_of b "lock 3 F02 1 2026 4"
other_function="$task"
# A station releases only its own tasks.
expect b "commit $held" "commit false"
expect a "commit $held" "commit true"
task_of b "$lock"
expect a "$lock" "task 0"
for t in "$task" "$other_period" "$other_function"; do expect b "commit $t" "commit true"; done

# A station that dies keeps its lock until its machine clears it: station a is killed while it holds one,
# station b is still refused, station a comes back and clears its locks, and station b gets the task.
lock="lock 3 F09 1 2026 4"
task_of a "$lock"
kill -9 "${pid_of[a]}"
wait "${pid_of[a]}" 2>/dev/null || true
close_pipes a
unset "pid_of[a]"
expect b "$lock" "task 0"
start a
ready a
expect a kill "kill true"
task_of b "$lock"
expect b "commit $task" "commit true"
expect b locks "locks"

# A station whose connection to the server drops keeps its locks (they are the set's data, not its session's)
# and releases them on a new connection, and the other station gets the task. The dashboard's own
# connection went with the session: its person logs in again and works on.
if [ "$kind" = server ]; then
    ask a list
    a_list="$answer"
    lock="lock 3 F05 1 2026 4"
    task_of a "$lock"
    held="$task"
    ask b drop-others
    [ "$answer" != "dropped 0" ] || fail "station b found no other session to drop"
    expect b "$lock" "task 0"
    expect a "commit $held" "commit true"
    task_of b "$lock"
    expect b "commit $task" "commit true"
    expect a relogin "$a_list"
fi

# ---- report choices (shared through the account set) and function entries (each station's local file)
ask b list
b_entries="${answer#list }"
[ -n "$b_entries" ] || fail "station b shows an empty report list"
# Station a keeps two of the entries and chooses one report.
expect a "reportset 采购订单序时簿|收款单序时簿|资产负债表" "saved 采购订单序时簿|收款单序时簿|资产负债表"
# Station b's dashboard stays as it was built until it logs in again; then it shows the report station a
# chose, with its own entries.
expect b list "list $b_entries"
expect b relogin "list $b_entries|资产负债表"
# The other way round: station b's choice of report reaches station a, whose entries stay its own.
expect b "reportset 即时库存查询|利润表" "saved 即时库存查询|利润表"
expect a relogin "list 采购订单序时簿|收款单序时簿|利润表"

# ---- both stations asking for the same locks at the same moment: each lock goes to exactly one of them,
# whether they go through the list side by side or from both ends of it until they meet.
race() {
    local prefix="$1" b_order="$2" s taken
    echo "race 4 $prefix 60" >&"${in_of[a]}"
    echo "race 4 $prefix 60 $b_order" >&"${in_of[b]}"
    for s in a b; do
        read -r -t 300 -u "${out_of[$s]}" answer || fail "station $s gave no answer to the race"
        case "$answer" in won*) won[$s]="${answer#won}" ;; *) fail "station $s in the race: $answer" ;; esac
    done
    taken="$(echo "${won[a]},${won[b]}" | tr ', ' '\n\n' | grep . | sort -n | tr '\n' ' ')"
    [ "$taken" = "$(seq -s ' ' 60) " ] ||
        fail "locks taken at once went to both stations or to neither: a won ${won[a]}, b won ${won[b]}"
    echo "locks taken at once: station a won${won[a]:- none}, station b won${won[b]:- none}"
}
race S up
race R down

stop a
stop b
echo "two stations at work on one $kind set: task locks and report choices between them as expected"
