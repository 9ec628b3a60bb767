# Sourced by the package's checks: each check that fails says so and counts;
# finish ends the script, failed when any did.
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# finish WHAT: "WHAT: all checks passed", or the count and a failed exit.
finish() {
    if ((failures > 0)); then
        echo "$failures failures"
        exit 1
    fi
    echo "$1: all checks passed"
}
