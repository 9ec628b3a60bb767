# A throwaway PostgreSQL server for the tests, on 127.0.0.1 only.
# Source this file, then: postgres_start (exports PRENOSGK_TEST_PG*), postgres_stop.
#
# Beside it runs a copy of the same cluster that speaks TLS only, with a
# certificate for the name "localhost" signed by an authority made here
# (PRENOSGK_TEST_PGTLSPORT, PRENOSGK_TEST_PGTLSCA), and a second authority that
# signed nothing of it (PRENOSGK_TEST_PGTLSOTHERCA). The first server speaks no TLS.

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
    postgres_as_owner cp -a "$POSTGRES_DIR/data" "$POSTGRES_DIR/tls"
    postgres_tls_files || return 1
    port=$(postgres_run data "") || return 1
    export PRENOSGK_TEST_PGHOST=127.0.0.1 PRENOSGK_TEST_PGPORT=$port
    export PRENOSGK_TEST_PGUSER=prenosgk PRENOSGK_TEST_PGPASSWORD=$password
    echo "PostgreSQL test server on 127.0.0.1:$port"
    # Only TLS gets in: a client that would speak plainly is turned away.
    postgres_as_owner sed -i 's/^host\([[:space:]]\)/hostssl\1/' "$POSTGRES_DIR/tls/pg_hba.conf"
    port=$(postgres_run tls "-c ssl=on -c ssl_cert_file=$POSTGRES_DIR/server.crt -c ssl_key_file=$POSTGRES_DIR/server.key") ||
        return 1
    export PRENOSGK_TEST_PGTLSPORT=$port PRENOSGK_TEST_PGTLSCA=$POSTGRES_DIR/ca.crt
    export PRENOSGK_TEST_PGTLSOTHERCA=$POSTGRES_DIR/other-ca.crt
    echo "PostgreSQL test server with TLS on 127.0.0.1:$port"
}

# Starts the cluster in $POSTGRES_DIR/$1 on a free port with further settings $2;
# prints the port.
postgres_run() {
    local bin port attempt
    bin=$(postgres_bin) || return 1
    for attempt in 1 2 3 4 5 6 7 8; do
        port=$((20000 + RANDOM % 20000))
        if postgres_as_owner "$bin/pg_ctl" -D "$POSTGRES_DIR/$1" -l "$POSTGRES_DIR/$1.log" -w \
            -o "-c listen_addresses=127.0.0.1 -p $port -k $POSTGRES_DIR -c fsync=off $2" start >/dev/null; then
            echo "$port"
            return 0
        fi
    done
    cat "$POSTGRES_DIR/$1.log" >&2
    return 1
}

# Two authorities and the server's key and certificate for "localhost", signed
# by the first.
postgres_tls_files() {
    local dir=$POSTGRES_DIR name
    for name in ca other-ca; do
        openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=prenosgk test $name" \
            -keyout "$dir/$name.key" -out "$dir/$name.crt" >/dev/null 2>&1 || return 1
    done
    openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" \
        -keyout "$dir/server.key" -out "$dir/server.csr" >/dev/null 2>&1 || return 1
    openssl x509 -req -in "$dir/server.csr" -CA "$dir/ca.crt" -CAkey "$dir/ca.key" \
        -CAcreateserial -days 2 -extfile <(printf 'subjectAltName=DNS:localhost\n') \
        -out "$dir/server.crt" >/dev/null 2>&1 || return 1
    chmod 600 "$dir/server.key"
    chmod 644 "$dir/ca.crt" "$dir/other-ca.crt" "$dir/server.crt"
    [[ $(id -u) -eq 0 ]] && chown postgres: "$dir/server.key" "$dir/server.crt"
    return 0
}

postgres_stop() {
    [[ -n "${POSTGRES_DIR:-}" && -d "$POSTGRES_DIR" ]] || return 0
    local cluster
    for cluster in data tls; do
        [[ -d "$POSTGRES_DIR/$cluster" ]] || continue
        postgres_as_owner "$(postgres_bin)/pg_ctl" -D "$POSTGRES_DIR/$cluster" -m fast -w stop >/dev/null 2>&1 || true
    done
    rm -rf "$POSTGRES_DIR"
    POSTGRES_DIR=
}
