#!/usr/bin/env bash
# Installs what is missing, builds the program and its tools (no test) in
# build/run, creates the demo database if it is missing and starts the program on
# it (alias LB), in the working directory build/run/out. Without a display it runs
# a batch transfer of the demo's last month instead. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")"

build=build/run
scripts/install-packages.sh build run
cmake -S . -B "$build" -G Ninja -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target prenosgk prenosgk-tools

if [[ ! -f "$build/LB.sqlite" ]]; then
    echo "Creating the demo database $build/LB.sqlite"
    "$build/prenosgk-tools" demo --sqlite "$build/LB.sqlite"
fi

if [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
    from=$(date -d "$(date +%Y-%m-01) -1 month" +%F)
    to=$(date -d "$(date +%Y-%m-01) -1 day" +%F)
    mkdir -p "$build/out"
    echo "No display: a batch transfer of own portfolio bookings, $from to $to, into $build/out"
    cd "$build/out"
    status=0
    ../prenosgk LB --transfer --from "$from" --to "$to" --activity 0 "$@" || status=$?
    case $status in
    0 | 3)
        # 3: written, not delivered; the demo has no delivery settings.
        echo "General-ledger file and statement copy: $(pwd); error list: $(cd .. && pwd)/NAPAKE.TXT"
        exit 0
        ;;
    1)
        echo "Nothing written (the message above says why). A month is transferred once:" \
            "remove $build/LB.sqlite for a fresh demo."
        ;;
    esac
    exit $status
fi
# The window writes its ledger file and the statement copy into its working
# directory: build/run/out, never the source checkout.
mkdir -p "$build/out"
cd "$build/out"
exec ../prenosgk "$@"
