# Shared by scripts/run and scripts/demo-headless: the reference service with its demo account, and a
# demo recorder folder made by the recorder simulator. Source it; it defines functions only.
# The programs come from build/ unless MOVIRA_CLI, MOVIRA_SERVICE and MOVIRA_RECORDER_SIM name others
# (a test names those of its own build).

demo_programs() {
    cli=${MOVIRA_CLI:-build/bin/movira-cli}
    service=${MOVIRA_SERVICE:-build/bin/movira-service}
    recorder_sim=${MOVIRA_RECORDER_SIM:-build/tools/recorder-sim/movira-recorder-sim}
}

# demo_start_service DIR: starts the service with its storage in DIR (emptied first) on free loopback
# ports; sets service_pid, http_port, tcp_port, demo_user, demo_password, demo_device. The caller stops it.
demo_start_service() {
    local dir=$1
    rm -rf "$dir"
    mkdir -p "$dir"
    service_out="$dir/service.out"
    "$service" --data-dir "$dir" --port 0 --tcp-port 0 --seed-demo >"$service_out" 2>&1 &
    service_pid=$!
    for _ in $(seq 1 300); do
        [ -n "$(demo_service_value http-port)" ] && [ -n "$(demo_service_value tcp-port)" ] && break
        if ! kill -0 "$service_pid" 2>/dev/null; then
            cat "$service_out" >&2
            echo "The reference service did not start." >&2
            return 1
        fi
        sleep 0.1
    done
    http_port=$(demo_service_value http-port)
    tcp_port=$(demo_service_value tcp-port)
    demo_user=$(demo_service_value demo-user)
    demo_password=$(demo_service_value demo-password)
    demo_device=$(demo_service_value demo-device)
    if [ -z "$http_port" ] || [ -z "$tcp_port" ] || [ -z "$demo_user" ]; then
        echo "The reference service reported no ports or no demo account." >&2
        return 1
    fi
}

# One "name value" line that the service printed at its start.
demo_service_value() {
    sed -n "s/^$1 //p" "$service_out" | head -n 1
}

demo_stop_service() {
    if [ -n "${service_pid:-}" ]; then
        kill "$service_pid" 2>/dev/null || true
        wait "$service_pid" 2>/dev/null || true
    fi
}

# demo_configure PROGRAM_DIR: points the program directory's configuration at the service. The demo
# recordings last minutes, so the automatic upload takes those longer than one minute.
demo_configure() {
    local dir=$1
    local key value
    while read -r key value; do
        "$cli" --program-dir "$dir" settings set SERVER "$key" "$value" || return 1
    done <<SETTINGS
url 127.0.0.1
apiport $http_port
tcpport $tcp_port
AutoUpMinTinute 1
SETTINGS
}

# demo_recorder FOLDER: a recorder bound to the demo account, holding a three-minute recording (long
# enough for the automatic upload) and a shorter one of synthetic ECG, and, when the shared fixtures sit
# beside the repository, a real 12-lead recording from them.
demo_recorder() {
    local folder=$1
    rm -rf "$folder"
    local now
    now=$(date +%s)
    "$recorder_sim" "$folder" --number "$demo_device" --duration 180 \
        --start "$(date -d "@$((now - 7200))" '+%Y-%m-%d %H:%M:%S')" || return 1
    "$recorder_sim" "$folder" --number "$demo_device" --duration 45 --rate 250 \
        --start "$(date -d "@$((now - 3600))" '+%Y-%m-%d %H:%M:%S')" || return 1
    local shared=${MOVIRA_SHARED_DIR:-../shared}/fixtures/ecg/real12-all.rcd
    if [ -f "$shared" ]; then
        # A recorder names each file after the start time in its header (bytes 256-259, little-endian).
        local start
        start=$(od -An -t u4 -j 256 -N 4 "$shared" | tr -d ' ')
        cp "$shared" "$folder/$(date -d "@$start" '+%Y%m%d%H%M%S')R.rcd"
        chmod u+w "$folder"/*.rcd
    fi
}
