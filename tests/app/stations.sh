# Sourced by the station scripts.
# station_stood_up waits for one station's console and checks that it stood up with its dashboard and showed
# nothing but the closing question. `work` holds <station>.out and <station>.err.
#   station_stood_up PID STATION WHAT   (WHAT prefixes the messages, e.g. "round 2:")
station_stood_up() {
    local pid="$1" station="$2" what="$3"
    if ! wait "$pid"; then
        echo "${what}station $station did not start" >&2
        cat "$work/$station.err" >&2
        exit 1
    fi
    if ! grep -q '今日交易' "$work/$station.out"; then
        echo "${what}station $station showed no dashboard" >&2
        cat "$work/$station.out" "$work/$station.err" >&2
        exit 1
    fi
    if grep -v '是否确认退出' "$work/$station.err" | grep -q .; then
        echo "${what}station $station showed more than the closing question" >&2
        cat "$work/$station.err" >&2
        exit 1
    fi
}

# stations_said STATION...: what each station wrote to its error output (<station>.err in `work`), to stderr.
stations_said() {
    local s
    for s in "$@"; do
        [ -f "$work/$s.err" ] && { echo "--- station $s said:" >&2; cat "$work/$s.err" >&2; }
    done
    return 0
}

# True when this system lets a process have a machine name of its own (a UTS namespace). QAV_TEST_NO_UTS set
# to 1 tries the scripts as on a system without.
uts_namespaces() {
    [ "${QAV_TEST_NO_UTS:-0}" != 1 ] && unshare --uts true 2>/dev/null
}

# as_station NAME COMMAND...: runs the command under the machine name NAME where the system lets us give it
# one, else as it is.
as_station() {
    local name="$1"
    shift
    if uts_namespaces; then
        unshare --uts sh -c 'hostname "$0" && exec "$@"' "$name" "$@"
    else
        "$@"
    fi
}
