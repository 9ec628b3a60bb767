#!/usr/bin/env bash
# Speed and memory of a month-end transfer against the database doing the same
# work. It generates N bookings in one month and then, RUNS times in turns, each
# on a fresh copy of that month:
#   - the database's own command-line shell doing the work of a transfer: the
#     selection written to a file (sqlite3; psql's \copy), then the stamping
#     UPDATE of exactly the bookings a transfer stamps, in one transaction, which
#     prints how many it stamped;
#   - a batch transfer of the own portfolio (activity 0: one line per booking,
#     with all its look-ups, the file, the error list, the stamps, the registry).
# It prints the medians and the transfer's ratios to export + stamp (the work
# done one after the other) and to the longer of the two (the limit where they
# overlap), the old comparison with the export alone, and the program's peak
# memory (maximum resident set size). CPU times are those of the measured
# processes alone: on PostgreSQL the server's work is not in them.
#
# It checks every transfer: it stamped as many bookings as the shell did, and
# every run wrote the same lines (the SHA-256 of the lines in sorted order is
# printed, to compare builds; rows the selection's order leaves tied may come in
# another order from a server's sort). It
# checks the summary: its SKUPAJ lines, one per currency, must equal the sums the
# database itself works out over the same selection in whole hundredths. Last it
# times the exported data report of the last transfer written as a PDF
# (--report 1 --pdf), with its peak memory, against the transfer's own time, and
# its CPU time against the transfer's (the steadier figure on a busy machine).
#
#   tools/bench/run-benchmark.sh [sqlite|postgresql] [N] [RUNS]
#                                            defaults: sqlite 1000000 3
#
# A small N (say 50000) tries the benchmark in a minute; the README's figures are
# at 1,000,000. The load average at the start and the end is printed with the
# figures: they mean little on a machine busy with other work.
#
# Builds what it runs (the program, its tools and the benchmark's helper) in the
# build tree of ./run.sh, build/run (BUILD_DIR=other/dir for another configured
# build tree).
# For PostgreSQL it starts a throwaway server of its own (tests/servers/postgres.sh;
# needs root and the PostgreSQL server package). Targets: the transfer within 1.2
# times export + stamp; on PostgreSQL, 1.5 times the longer of the two; peak
# memory under 200 MB.
set -euo pipefail

backend=${1:-sqlite}
bookings=${2:-1000000}
runs=${3:-3}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build/run}
from=2019-01-01
to=2019-01-31

case "$backend" in
sqlite | postgresql) ;;
*) echo "usage: $0 [sqlite|postgresql] [N] [RUNS]" >&2; exit 2 ;;
esac
[[ "$bookings" =~ ^[0-9]+$ && "$runs" =~ ^[1-9][0-9]*$ ]] ||
    { echo "usage: $0 [sqlite|postgresql] [N] [RUNS]" >&2; exit 2; }
[[ -f "$build/CMakeCache.txt" ]] || { echo "$build is not configured: run ./run.sh first" >&2; exit 1; }
cmake --build "$build" --target prenosgk prenosgk-tools prenosgk-bench-selection prenosgk-bench-window
build=$(cd "$build" && pwd)
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is missing (package time)" >&2; exit 1; }

work=$(mktemp -d /tmp/prenosgk-bench.XXXXXX)
chmod 755 "$work"
cleanup() {
    if declare -F postgres_stop >/dev/null; then postgres_stop; fi
    rm -rf "$work"
}
trap cleanup EXIT
export PRENOSGK_HOME=$work/home
mkdir -p "$work/home" "$work/program" "$work/shell"
load_start=$(cut -d' ' -f1-3 /proc/loadavg)

# Runs a command, keeping its elapsed seconds, peak memory (kB) and CPU seconds
# (user, system) in $work/time.
measure() {
    /usr/bin/time -f '%e %M %U %S' -o "$work/time" "$@"
}
seconds() { tail -n 1 "$work/time" | cut -d' ' -f1; }
peak_kb() { tail -n 1 "$work/time" | cut -d' ' -f2; }
cpu_seconds() { tail -n 1 "$work/time" | awk '{ printf "%.2f", $3 + $4 }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { printf "%.2f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / (b > 0 ? b : 0.01) }'; }
verdict() { if awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; then echo met; else echo MISSED; fi; }

# The transfer's number on a fresh copy is 1: the generated month has no transfer.
number=1
selection=$("$build/prenosgk-bench-selection" --from "$from" --to "$to" --activity 0)
stamping=$("$build/prenosgk-bench-selection" --from "$from" --to "$to" --activity 0 --stamp "$number")

echo "Generating $bookings bookings of $from to $to ($backend) ..."
if [[ "$backend" == sqlite ]]; then
    "$build/prenosgk-tools" generate --sqlite "$work/month.sqlite" --bookings "$bookings" \
        --from "$from" --to "$to" >/dev/null
    shell_name="sqlite3 shell"
    login=(user password) # SQLite asks for none; the window takes any
    fresh_copy() { cp "$work/month.sqlite" "$work/home/LB.sqlite"; }
    sql() { sqlite3 -batch -separator $'\t' "$work/home/LB.sqlite"; }
    echo "$selection;" >"$work/export.sql"
    printf 'BEGIN;\n%s;\nSELECT changes();\nCOMMIT;\n' "$stamping" >"$work/stamp.sql"
    export_command=(sqlite3 -batch -separator ';' "$work/home/LB.sqlite")
    export_in=$work/export.sql
    export_out=$work/shell/selection.txt
    stamp_command=(sqlite3 -batch "$work/home/LB.sqlite")
    stamp_in=$work/stamp.sql
else
    source "$root/tests/servers/postgres.sh"
    postgres_start >/dev/null
    export PGHOST=$PRENOSGK_TEST_PGHOST PGPORT=$PRENOSGK_TEST_PGPORT
    export PGUSER=$PRENOSGK_TEST_PGUSER PGPASSWORD=$PRENOSGK_TEST_PGPASSWORD
    psql -X -q -d postgres -c "CREATE DATABASE month"
    "$build/prenosgk-tools" generate --postgresql "host=$PGHOST port=$PGPORT dbname=month user=$PGUSER" \
        --bookings "$bookings" --from "$from" --to "$to" >/dev/null
    psql -X -q -d month -c "VACUUM ANALYZE"
    printf '[LB]\ndriver=postgresql\ndatabase=bench\nhost=%s\nport=%s\n' "$PGHOST" "$PGPORT" \
        >"$work/home/aliases.ini"
    # The login values the batch takes when the command line gives none.
    (umask 077 && printf '[login]\nuser=%s\npassword=%s\n' "$PGUSER" "$PGPASSWORD" \
        >"$work/home/prenosgk.ini")
    shell_name="psql"
    login=("$PGUSER" "$PGPASSWORD")
    fresh_copy() {
        PGOPTIONS="-c client_min_messages=warning" psql -X -q -d postgres -c "DROP DATABASE IF EXISTS bench" \
            -c "CREATE DATABASE bench TEMPLATE month"
        psql -X -q -d bench -c "CHECKPOINT"
    }
    sql() { psql -X -q -A -t -F $'\t' -d bench; }
    printf 'BEGIN;\nWITH stamped AS (%s RETURNING 1) SELECT COUNT(*) FROM stamped;\nCOMMIT;\n' \
        "$stamping" >"$work/stamp.sql"
    export_command=(psql -X -q -d bench -c
        "\\copy ($selection) TO '$work/shell/selection.txt' WITH (DELIMITER ';')")
    export_in=/dev/null
    export_out=/dev/null
    stamp_command=(psql -X -q -A -t -v ON_ERROR_STOP=1 -d bench -f "$work/stamp.sql")
    stamp_in=/dev/null
fi

# The sums the summary must show, by the database: per currency code (VLT.ST, as
# the file's SIF_VAL), over the rows that give a line, in whole hundredths.
fresh_copy
cents() { echo "SUM(CAST(ROUND(s.$1 * 100) AS BIGINT))"; }
echo "SELECT COALESCE(V.ST, ''), $(cents BZNESEKSIT), $(cents DZNESEKSIT), $(cents BZNESEK)," \
    "$(cents DZNESEK) FROM ($selection) s LEFT JOIN VLT V ON V.SFVLT = s.VALUTA" \
    "WHERE s.BZNESEK <> 0 OR s.DZNESEK <> 0 OR s.BZNESEKSIT <> 0 OR s.DZNESEKSIT <> 0" \
    "GROUP BY COALESCE(V.ST, '');" | sql |
    awk -F '\t' -v OFS='\t' '
        function amount(c,  sign) { sign = c < 0 ? "-" : ""; if (c < 0) c = -c
            return sprintf("%s%.0f.%02d", sign, (c - c % 100) / 100, c % 100) }
        { print "SKUPAJ", $1, amount($2), amount($3), amount($4), amount($5),
                ($2 == $3 && $4 == $5) ? "DA" : "NE" }' | LC_ALL=C sort >"$work/sums.expected"
# Once to warm the caches, untimed.
"${export_command[@]}" <"$export_in" >"$export_out"

# The database's work on a fresh copy: the export, then the stamps, each timed.
run_shell() {
    fresh_copy
    measure "${export_command[@]}" <"$export_in" >"$export_out"
    echo "$(seconds) $(cpu_seconds)" >>"$work/export.times"
    measure "${stamp_command[@]}" <"$stamp_in" >"$work/shell/stamped.txt"
    echo "$(seconds) $(cpu_seconds)" >>"$work/stamp.times"
    shell_rows=$(wc -l <"$work/shell/selection.txt")
    shell_stamped=$(tr -d '[:space:]' <"$work/shell/stamped.txt")
}

run_transfer() {
    fresh_copy
    rm -rf "$work/program" && mkdir -p "$work/program"
    local status=0
    (cd "$work/program" &&
        measure "$build/prenosgk" LB --transfer --from "$from" --to "$to" --activity 0 \
            2>"$work/program/stderr.txt") || status=$?
    if [[ $status -ne 0 && $status -ne 3 ]]; then
        echo "The transfer ended with status $status:" >&2
        cat "$work/program/stderr.txt" >&2
        exit 1
    fi
    echo "$(seconds) $(cpu_seconds) $(peak_kb)" >>"$work/transfer.times"
    lines=$(($(wc -l <"$work/program/GLKNJIGA401.TXT") - 1))
    # Rows the selection's order leaves tied may come in another order on a server
    # (its sort), so the lines are compared in an order of their own.
    LC_ALL=C sort "$work/program/GLKNJIGA401.TXT" | sha256sum | cut -d' ' -f1 >>"$work/files.sha256"
    echo "SELECT COUNT(*) FROM KNJIZBE WHERE PRENOSNOV=$number;" | sql >>"$work/transfer.stamped"
}

for ((run = 1; run <= runs; run++)); do
    echo "Run $run of $runs ..."
    run_shell
    run_transfer
done

# The window against the batch: a new transfer and then its repeat (whose listing
# after the run holds every booking the transfer carried), each way on a fresh
# copy. The window is timed from the click to the account with the listing shown
# (prenosgk-bench-window, offscreen); the batch process from its start to its end.
window() {
    (cd "$work/program" && QT_QPA_PLATFORM=offscreen "$build/prenosgk-bench-window" LB \
        "${login[@]}" --from "$from" --to "$to" --activity 0 "$@" 2>/dev/null) >"$work/window.txt" ||
        { echo "The window ended with status $?:" >&2; cat "$work/window.txt" >&2; exit 1; }
    grep -Po '^[a-z ]+: \K[0-9.]+' "$work/window.txt" | paste -sd' '
}
batch_seconds() {
    local status=0
    (cd "$work/program" && measure "$build/prenosgk" LB --transfer --from "$from" --to "$to" \
        --activity 0 "$@" >/dev/null 2>"$work/batch-stderr.txt") || status=$?
    if [[ $status -ne 0 && $status -ne 3 ]]; then
        echo "The batch ended with status $status:" >&2
        cat "$work/batch-stderr.txt" >&2
        exit 1
    fi
    seconds
}
echo "The window and the batch ..."
fresh_copy
window_new=$(window)
window_repeat=$(window --repeat "$number")
# The listings a user waits for, on the transferred month: the history and the
# contents of the transfer, against the shell running the contents' statement.
read -r history_s contents_s <<<"$(window --contents "$number")"
contents_title=$(grep '^contents' "$work/window.txt" | sed 's/^[^(]*(//; s/)$//')
contents_sql=$("$build/prenosgk-bench-selection" --from "$from" --to "$to" --activity 0 --contents "$number")
if [[ "$backend" == sqlite ]]; then
    measure sqlite3 -batch "$work/home/LB.sqlite" <<<"$contents_sql;" >/dev/null
else
    measure psql -X -q -d bench -c "$contents_sql" >/dev/null
fi
contents_shell_s=$(seconds)
fresh_copy
batch_new=$(batch_seconds)
batch_repeat=$(batch_seconds --repeat "$number")

column_median() { cut -d' ' -f"$2" "$work/$1.times" | median; }
export_s=$(column_median export 1)
stamp_s=$(column_median stamp 1)
transfer_s=$(column_median transfer 1)
transfer_cpu=$(column_median transfer 2)
shell_cpu=$(awk -v e="$(column_median export 2)" -v s="$(column_median stamp 2)" 'BEGIN { printf "%.2f", e + s }')
work_s=$(awk -v e="$export_s" -v s="$stamp_s" 'BEGIN { printf "%.2f", e + s }')
longer_s=$(awk -v e="$export_s" -v s="$stamp_s" 'BEGIN { printf "%.2f", (e > s ? e : s) }')
peak_mb=$(($(cut -d' ' -f3 "$work/transfer.times" | sort -n | tail -n 1) / 1024))
to_work=$(ratio "$transfer_s" "$work_s")
to_longer=$(ratio "$transfer_s" "$longer_s")
to_export=$(ratio "$transfer_s" "$export_s")
spread() { cut -d' ' -f1 "$work/$1.times" | sort -g | paste -sd' '; }

# Every transfer stamped what the shell stamped, and wrote the same file.
checks=ok
sort -u "$work/transfer.stamped" | grep -qx "$shell_stamped" && [[ $(sort -u "$work/transfer.stamped" | wc -l) -eq 1 ]] ||
    checks="MISMATCH: the transfers stamped $(sort -u "$work/transfer.stamped" | paste -sd' '), the shell $shell_stamped"
[[ $(sort -u "$work/files.sha256" | wc -l) -eq 1 ]] || checks="MISMATCH: the runs wrote different lines"

(cd "$work/program" &&
    measure "$build/prenosgk" LB --report 1 --pdf "$work/program/report.pdf" \
        2>"$work/program/report-stderr.txt") || {
    echo "The report ended with status $?:" >&2
    cat "$work/program/report-stderr.txt" >&2
    exit 1
}
report_seconds=$(seconds)
report_cpu=$(cpu_seconds)
report_peak_mb=$(($(peak_kb) / 1024))
report_ratio=$(ratio "$report_seconds" "$(tail -n 1 "$work/transfer.times" | cut -d' ' -f1)")
report_cpu_ratio=$(ratio "$report_cpu" "$(tail -n 1 "$work/transfer.times" | cut -d' ' -f2)")

grep -P '^SKUPAJ\t' "$work/program/stderr.txt" | LC_ALL=C sort >"$work/sums.program" || true
if cmp -s "$work/sums.expected" "$work/sums.program"; then
    sums="$(wc -l <"$work/sums.program") currencies, equal to the database's sums"
else
    sums="MISMATCH"
fi

echo
echo "Back end:            $backend"
echo "Bookings:            $bookings ($from to $to); selected rows: $shell_rows; stamped: $shell_stamped; file lines: $lines"
echo "Machine:             $(nproc) cores; load average $load_start at the start, $(cut -d' ' -f1-3 /proc/loadavg) at the end"
echo "Medians of $runs runs, each on a fresh copy, the shell and the transfer in turns (all runs, s):"
printf 'prenosgk --transfer: %8.2f s (CPU %s s)   [%s]\n' "$transfer_s" "$transfer_cpu" "$(spread transfer)"
printf '%-20s %8.2f s   [%s]\n' "$shell_name export:" "$export_s" "$(spread export)"
printf '%-20s %8.2f s   [%s]\n' "$shell_name stamps:" "$stamp_s" "$(spread stamp)"
printf 'export + stamps:     %8.2f s (CPU %s s)\n' "$work_s" "$shell_cpu"
echo "Transfer / (export + stamps): $to_work (target: within 1.2, $(verdict "$to_work" 1.2001))"
echo "Transfer / longer of the two: $to_longer$([[ $backend == postgresql ]] && echo " (target: within 1.5, $(verdict "$to_longer" 1.5001))")"
echo "Transfer / export alone:      $to_export (the earlier comparison)"
echo "Peak memory:         $peak_mb MB (target: under 200 MB, $(verdict "$peak_mb" 200))"
echo "Checks:              $checks; SHA-256 of the file's lines, sorted: $(head -n 1 "$work/files.sha256")"
echo "Window / batch:      new transfer $window_new s / $batch_new s = $(ratio "$window_new" "$batch_new");" \
    "its repeat $window_repeat s / $batch_repeat s = $(ratio "$window_repeat" "$batch_repeat") (target: within 1.1)"
echo "Listings:            history $history_s s; contents ($contents_title) $contents_s s," \
    "its statement in the shell $contents_shell_s s = $(ratio "$contents_s" "$contents_shell_s") (target: within 1.2)"
echo "Summary sums:        $sums"
sed 's/^/    /' "$work/sums.program"
printf 'prenosgk --report:   %8.2f s (CPU %s s), %s times the last transfer (target: within 2, %s); CPU %s times\n' \
    "$report_seconds" "$report_cpu" "$report_ratio" "$(verdict "$report_ratio" 2.0001)" "$report_cpu_ratio"
echo "Report peak memory:  $report_peak_mb MB (target: under 200 MB, $(verdict "$report_peak_mb" 200))"
if [[ "$sums" == MISMATCH ]]; then
    diff "$work/sums.expected" "$work/sums.program" >&2 || true
    exit 1
fi
[[ "$checks" == ok ]] || exit 1
