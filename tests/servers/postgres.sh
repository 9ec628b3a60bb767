# A throwaway PostgreSQL server for the tests, on 127.0.0.1 only.
# Source this file, then: postgres_start (exports PRENOSGK_TEST_PG*), postgres_stop.

postgres_bin() {
    local dir
    dir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
    [[ -n "$dir" ]] || { echo "PostgreSQL is not installed" >&2; return 1; }
    echo "$dir"
}

# Runs a PostgreSQL program as the owner of the data directory.
postgres_as_owner() {
    if [[ $(id -u) -eq 0 ]]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

postgres_start() {
    local bin password port attempt
    bin=$(postgres_bin) || return 1
    POSTGRES_DIR=$(mktemp -d /tmp/prenosgk-pg.XXXXXX)
    [[ $(id -u) -eq 0 ]] && chown postgres: "$POSTGRES_DIR"
    password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
    (umask 077 && printf '%s\n' "$password" >"$POSTGRES_DIR/pwfile")
    [[ $(id -u) -eq 0 ]] && chown postgres: "$POSTGRES_DIR/pwfile"
    postgres_as_owner "$bin/initdb" -D "$POSTGRES_DIR/data" -U prenosgk --pwfile="$POSTGRES_DIR/pwfile" \
        --auth-host=scram-sha-256 --auth-local=scram-sha-256 -E UTF8 --locale=C.UTF-8 \
        >"$POSTGRES_DIR/initdb.log" 2>&1 || { cat "$POSTGRES_DIR/initdb.log" >&2; return 1; }
    for attempt in 1 2 3 4 5 6 7 8; do
        port=$((20000 + RANDOM % 20000))
        if postgres_as_owner "$bin/pg_ctl" -D "$POSTGRES_DIR/data" -l "$POSTGRES_DIR/server.log" -w \
            -o "-c listen_addresses=127.0.0.1 -p $port -k $POSTGRES_DIR -c fsync=off" start >/dev/null; then
            export PRENOSGK_TEST_PGHOST=127.0.0.1 PRENOSGK_TEST_PGPORT=$port
            export PRENOSGK_TEST_PGUSER=prenosgk PRENOSGK_TEST_PGPASSWORD=$password
            echo "PostgreSQL test server on 127.0.0.1:$port"
            return 0
        fi
    done
    cat "$POSTGRES_DIR/server.log" >&2
    return 1
}

postgres_stop() {
    [[ -n "${POSTGRES_DIR:-}" && -d "$POSTGRES_DIR" ]] || return 0
    postgres_as_owner "$(postgres_bin)/pg_ctl" -D "$POSTGRES_DIR/data" -m fast -w stop >/dev/null 2>&1 || true
    rm -rf "$POSTGRES_DIR"
    POSTGRES_DIR=
}
