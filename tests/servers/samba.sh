# A throwaway Samba server for the delivery tests, on 127.0.0.1 only, with its own
# configuration, one share and two users. It must run as root (smbd switches to
# the connecting user for file access).
#
# Source this file, then: samba_start [SETTINGS], samba_stop. SETTINGS are further
# lines of the server's [global] section, e.g. "server smb encrypt = off". The
# server logs every logon (auth_audit), so that a test can tell which users were
# offered to it. samba_start exports
#   PRENOSGK_TEST_SMBHOST       127.0.0.1
#   PRENOSGK_TEST_SMBPORT       the port smbd listens on
#   PRENOSGK_TEST_SMBSHARE      the share's name
#   PRENOSGK_TEST_SMBDIR        the share's local directory (to prepare and inspect files)
#   PRENOSGK_TEST_SMBCONF       the server's configuration; its logs are beside it
#   PRENOSGK_TEST_SMBUSER       a user of the share ...
#   PRENOSGK_TEST_SMBPASSWORD   ... and its password
#   PRENOSGK_TEST_SMBUSER2      a second user, for a session under other credentials
#   PRENOSGK_TEST_SMBPASSWORD2  ... and its password

SAMBA_SHARE=gk
SAMBA_USERS=(prenosgk-smb1 prenosgk-smb2)

# A Unix account for an SMB user; smbd needs one to own the user's files.
samba_unix_user() {
    id -u "$1" >/dev/null 2>&1 && return 0
    useradd --system --no-create-home --shell /usr/sbin/nologin "$1" 2>/dev/null || id -u "$1" >/dev/null 2>&1
}

samba_write_conf() {
    local port=$1 settings=${2:-}
    cat >"$SAMBA_DIR/smb.conf" <<EOF
[global]
    interfaces = 127.0.0.1
    bind interfaces only = yes
    smb ports = $port
    disable netbios = yes
    server role = standalone server
    server min protocol = SMB2_02
    passdb backend = tdbsam
    map to guest = never
    load printers = no
    printing = bsd
    printcap name = /dev/null
    disable spoolss = yes
    usershare path =
    private dir = $SAMBA_DIR/private
    lock directory = $SAMBA_DIR/lock
    state directory = $SAMBA_DIR/state
    cache directory = $SAMBA_DIR/cache
    pid directory = $SAMBA_DIR/pid
    ncalrpc dir = $SAMBA_DIR/ncalrpc
    log file = $SAMBA_DIR/log.%m
    log level = 1 auth_audit:3
$settings

[$SAMBA_SHARE]
    path = $SAMBA_DIR/share
    read only = no
    guest ok = no
    create mask = 0644
    directory mask = 0755
EOF
}

# A zombie still answers kill -0; it counts as gone.
samba_process_alive() {
    local state
    state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 1
    [[ -n "$state" && "$state" != Z ]]
}

samba_listening() {
    ss -Hltn "sport = :$1" 2>/dev/null | grep -q .
}

samba_start() {
    local settings=${1:-} user password attempt port
    [[ $(id -u) -eq 0 ]] || { echo "samba_start: the test Samba server needs root" >&2; return 1; }
    command -v smbd >/dev/null || { echo "samba_start: smbd is not installed" >&2; return 1; }
    SAMBA_DIR=$(mktemp -d /tmp/prenosgk-smb.XXXXXX)
    mkdir -p "$SAMBA_DIR"/{private,lock,state,cache,pid,ncalrpc,share}
    chmod 0777 "$SAMBA_DIR/share"
    chmod 0755 "$SAMBA_DIR"

    port=
    for attempt in 1 2 3 4 5 6 7 8; do
        # Below the range the kernel hands out to outgoing connections, which
        # take ports that ss does not list as listening.
        port=$((20000 + RANDOM % 12000))
        if ! samba_listening "$port"; then break; fi
        port=
    done
    [[ -n "$port" ]] || { echo "samba_start: no free port" >&2; samba_stop; return 1; }
    samba_write_conf "$port" "$settings"
    if ! testparm -s "$SAMBA_DIR/smb.conf" >"$SAMBA_DIR/testparm.log" 2>&1; then
        cat "$SAMBA_DIR/testparm.log" >&2
        samba_stop
        return 1
    fi

    local -a passwords=()
    for user in "${SAMBA_USERS[@]}"; do
        samba_unix_user "$user" || { echo "samba_start: cannot create user $user" >&2; samba_stop; return 1; }
        password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
        printf '%s\n%s\n' "$password" "$password" |
            smbpasswd -c "$SAMBA_DIR/smb.conf" -s -a "$user" >>"$SAMBA_DIR/smbpasswd.log" 2>&1 ||
            { echo "samba_start: smbpasswd failed for $user" >&2; samba_stop; return 1; }
        passwords+=("$password")
    done

    smbd -D -s "$SAMBA_DIR/smb.conf" || { samba_stop; return 1; }
    for attempt in $(seq 1 100); do
        samba_listening "$port" && break
        sleep 0.1
    done
    if ! samba_listening "$port"; then
        echo "samba_start: smbd does not listen on port $port" >&2
        cat "$SAMBA_DIR"/log.* >&2 2>/dev/null || true
        samba_stop
        return 1
    fi

    export PRENOSGK_TEST_SMBHOST=127.0.0.1 PRENOSGK_TEST_SMBPORT=$port
    export PRENOSGK_TEST_SMBSHARE=$SAMBA_SHARE PRENOSGK_TEST_SMBDIR=$SAMBA_DIR/share
    export PRENOSGK_TEST_SMBCONF=$SAMBA_DIR/smb.conf
    export PRENOSGK_TEST_SMBUSER=${SAMBA_USERS[0]} PRENOSGK_TEST_SMBPASSWORD=${passwords[0]}
    export PRENOSGK_TEST_SMBUSER2=${SAMBA_USERS[1]} PRENOSGK_TEST_SMBPASSWORD2=${passwords[1]}
    echo "Samba test server on 127.0.0.1:$port"
}

samba_stop() {
    [[ -n "${SAMBA_DIR:-}" && -d "$SAMBA_DIR" ]] || return 0
    local pidfile pid attempt
    local -a pids=()
    # smbd starts samba-dcerpcd on demand; both must go.
    for pidfile in "$SAMBA_DIR/pid/smbd.pid" "$SAMBA_DIR/pid/samba-dcerpcd.pid"; do
        [[ -f "$pidfile" ]] || continue
        pid=$(cat "$pidfile" 2>/dev/null || true)
        [[ -n "$pid" ]] || continue
        kill "$pid" 2>/dev/null || true
        pids+=("$pid")
    done
    for pid in "${pids[@]}"; do
        for attempt in $(seq 1 50); do
            samba_process_alive "$pid" || break
            sleep 0.1
        done
    done
    rm -rf "$SAMBA_DIR"
    SAMBA_DIR=
    unset PRENOSGK_TEST_SMBHOST PRENOSGK_TEST_SMBPORT PRENOSGK_TEST_SMBSHARE PRENOSGK_TEST_SMBDIR
    unset PRENOSGK_TEST_SMBCONF
    unset PRENOSGK_TEST_SMBUSER PRENOSGK_TEST_SMBPASSWORD PRENOSGK_TEST_SMBUSER2 PRENOSGK_TEST_SMBPASSWORD2
}
