#!/usr/bin/env bash
# Speed and memory of a month-end transfer: generates N bookings in one month,
# times the database's own command-line shell writing the transfer's selection to
# a file (sqlite3; psql's \copy), then a batch transfer of the own portfolio
# (activity 0: one line per booking, with all its look-ups, the file, the error
# list and the stamps), and prints both times, their ratio and the program's peak
# memory (maximum resident set size). The CPU times are those of the measured
# process alone: on PostgreSQL the server's work is not in them. It then checks
# the transfer's summary: its SKUPAJ lines, one per currency, must equal the sums
# the database itself works out over the same selection in whole hundredths.
# Last it times the exported data report of that transfer written as a PDF
# (--report 1 --pdf), with its peak memory, against the transfer's own time.
#
#   tools/bench/run-benchmark.sh [sqlite|postgresql] [N]      defaults: sqlite 1000000
#
# Builds what it runs (the program, its tools and the benchmark's helper) in the
# build tree of ./run.sh, build/run (BUILD_DIR=other/dir for another configured
# build tree).
# For PostgreSQL it starts a throwaway server of its own (tests/servers/postgres.sh;
# needs root and the PostgreSQL server package). Targets: within 3 times the shell
# on SQLite, 4 times on PostgreSQL, and peak memory under 200 MB.
set -euo pipefail

backend=${1:-sqlite}
bookings=${2:-1000000}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build/run}
from=2019-01-01
to=2019-01-31

case "$backend" in
sqlite) target=3 ;;
postgresql) target=4 ;;
*) echo "usage: $0 [sqlite|postgresql] [N]" >&2; exit 2 ;;
esac
[[ -f "$build/CMakeCache.txt" ]] || { echo "$build is not configured: run ./run.sh first" >&2; exit 1; }
cmake --build "$build" --target prenosgk prenosgk-tools prenosgk-bench-selection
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

# Runs a command, keeping its elapsed seconds, peak memory (kB) and CPU seconds
# (user, system) in $work/time.
measure() {
    /usr/bin/time -f '%e %M %U %S' -o "$work/time" "$@"
}
seconds() { tail -n 1 "$work/time" | cut -d' ' -f1; }
peak_kb() { tail -n 1 "$work/time" | cut -d' ' -f2; }
cpu_seconds() { tail -n 1 "$work/time" | awk '{ printf "%.2f", $3 + $4 }'; }

"$build/prenosgk-bench-selection" --from "$from" --to "$to" --activity 0 >"$work/selection.sql"
selection=$(cat "$work/selection.sql")

echo "Generating $bookings bookings of $from to $to ($backend) ..."
if [[ "$backend" == sqlite ]]; then
    "$build/prenosgk-tools" generate --sqlite "$work/home/LB.sqlite" --bookings "$bookings" \
        --from "$from" --to "$to" >/dev/null
    shell_name="sqlite3 shell"
    shell=(sqlite3 -batch -separator ';' "$work/home/LB.sqlite")
    shell_in=$work/selection.sql
    shell_out=$work/shell/selection.txt
    sums_shell=(sqlite3 -batch -separator $'\t' "$work/home/LB.sqlite")
else
    source "$root/tests/servers/postgres.sh"
    postgres_start >/dev/null
    export PGHOST=$PRENOSGK_TEST_PGHOST PGPORT=$PRENOSGK_TEST_PGPORT
    export PGUSER=$PRENOSGK_TEST_PGUSER PGPASSWORD=$PRENOSGK_TEST_PGPASSWORD
    psql -X -q -d postgres -c "CREATE DATABASE bench"
    "$build/prenosgk-tools" generate --postgresql "host=$PGHOST port=$PGPORT dbname=bench user=$PGUSER" \
        --bookings "$bookings" --from "$from" --to "$to" >/dev/null
    psql -X -q -d bench -c "VACUUM ANALYZE"
    printf '[LB]\ndriver=postgresql\ndatabase=bench\nhost=%s\nport=%s\n' "$PGHOST" "$PGPORT" \
        >"$work/home/aliases.ini"
    # The login values the batch takes when the command line gives none.
    (umask 077 && printf '[login]\nuser=%s\npassword=%s\n' "$PGUSER" "$PGPASSWORD" \
        >"$work/home/prenosgk.ini")
    shell_name="psql \\copy"
    shell=(psql -X -q -d bench -c "\\copy ($selection) TO '$work/shell/selection.txt' WITH (DELIMITER ';')")
    shell_in=/dev/null
    shell_out=/dev/null
    sums_shell=(psql -X -q -A -t -F $'\t' -d bench)
fi

# The sums the summary must show, by the database: per currency code (VLT.ST, as
# the file's SIF_VAL), over the rows that give a line, in whole hundredths.
cents() { echo "SUM(CAST(ROUND(s.$1 * 100) AS BIGINT))"; }
echo "SELECT COALESCE(V.ST, ''), $(cents BZNESEKSIT), $(cents DZNESEKSIT), $(cents BZNESEK)," \
    "$(cents DZNESEK) FROM ($selection) s LEFT JOIN VLT V ON V.SFVLT = s.VALUTA" \
    "WHERE s.BZNESEK <> 0 OR s.DZNESEK <> 0 OR s.BZNESEKSIT <> 0 OR s.DZNESEKSIT <> 0" \
    "GROUP BY COALESCE(V.ST, '');" | "${sums_shell[@]}" |
    awk -F '\t' -v OFS='\t' '
        function amount(c,  sign) { sign = c < 0 ? "-" : ""; if (c < 0) c = -c
            return sprintf("%s%.0f.%02d", sign, (c - c % 100) / 100, c % 100) }
        { print "SKUPAJ", $1, amount($2), amount($3), amount($4), amount($5),
                ($2 == $3 && $4 == $5) ? "DA" : "NE" }' | LC_ALL=C sort >"$work/sums.expected"

# The shell first, while nothing is stamped; once to warm the caches, then timed.
"${shell[@]}" <"$shell_in" >"$shell_out"
measure "${shell[@]}" <"$shell_in" >"$shell_out"
shell_seconds=$(seconds)
shell_cpu=$(cpu_seconds)
shell_rows=$(wc -l <"$work/shell/selection.txt")

status=0
(cd "$work/program" &&
    measure "$build/prenosgk" LB --transfer --from "$from" --to "$to" --activity 0 \
        2>"$work/program/stderr.txt") || status=$?
if [[ $status -ne 0 && $status -ne 3 ]]; then
    echo "The transfer ended with status $status:" >&2
    cat "$work/program/stderr.txt" >&2
    exit 1
fi
program_seconds=$(seconds)
program_cpu=$(cpu_seconds)
peak_mb=$(($(peak_kb) / 1024))
lines=$(($(wc -l <"$work/program/GLKNJIGA401.TXT") - 1))

(cd "$work/program" &&
    measure "$build/prenosgk" LB --report 1 --pdf "$work/program/report.pdf" \
        2>"$work/program/report-stderr.txt") || {
    echo "The report ended with status $?:" >&2
    cat "$work/program/report-stderr.txt" >&2
    exit 1
}
report_seconds=$(seconds)
report_peak_mb=$(($(peak_kb) / 1024))
report_ratio=$(awk -v r="$report_seconds" -v p="$program_seconds" 'BEGIN { printf "%.2f", r / (p > 0 ? p : 0.01) }')

grep -P '^SKUPAJ\t' "$work/program/stderr.txt" | LC_ALL=C sort >"$work/sums.program" || true
if cmp -s "$work/sums.expected" "$work/sums.program"; then
    sums="$(wc -l <"$work/sums.program") currencies, equal to the database's sums"
else
    sums="MISMATCH"
fi

ratio=$(awk -v p="$program_seconds" -v s="$shell_seconds" 'BEGIN { printf "%.2f", p / (s > 0 ? s : 0.01) }')
verdict() { if awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; then echo met; else echo MISSED; fi; }

echo
echo "Back end:            $backend"
echo "Bookings:            $bookings ($from to $to); selected rows: $shell_rows; file lines: $lines"
printf 'prenosgk --transfer: %8.2f s (CPU %s s)\n' "$program_seconds" "$program_cpu"
printf '%-20s %8.2f s (CPU %s s)\n' "$shell_name:" "$shell_seconds" "$shell_cpu"
echo "Ratio:               $ratio (target: within $target, $(verdict "$ratio" "$target.0001"))"
echo "Peak memory:         $peak_mb MB (target: under 200 MB, $(verdict "$peak_mb" 200))"
echo "Summary sums:        $sums"
sed 's/^/    /' "$work/sums.program"
printf 'prenosgk --report:   %8.2f s, %s times the transfer (target: within 2, %s)\n' \
    "$report_seconds" "$report_ratio" "$(verdict "$report_ratio" 2.0001)"
echo "Report peak memory:  $report_peak_mb MB (target: under 200 MB, $(verdict "$report_peak_mb" 200))"
if [[ "$sums" == MISMATCH ]]; then
    diff "$work/sums.expected" "$work/sums.program" >&2 || true
    exit 1
fi
