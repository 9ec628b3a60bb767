#!/usr/bin/env bash
# The Debian package as an administrator meets it: built by package.sh, installed
# on this machine with apt and its dependencies, configured in /etc/prenosgk for a
# demo SQLite database, run by two accountants of the group prenosgk (a batch
# transfer, a trial, the delivery of the first one's kept file by the second),
# checked for files written outside the installed program's places, then purged.
# The machine is left as it was found: the accounts, the package, the dependencies
# it brought and /var/lib/prenosgk are removed on every way out.
#
# Installing needs root (or sudo without a password); without it the check fails
# and says so. It refuses a machine where prenosgk is or was installed, whose
# configuration and records it would mix with the demo's.
#
#   check-deb.sh SOURCE_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd)

fail() {
    echo "FAIL: $*"
    exit 1
}

if [[ $(id -u) -ne 0 ]] && ! sudo -n true 2>/dev/null; then
    fail "installing the package needs root, or sudo without a password: run the tests as root," \
        "or leave this one out (./test.sh -E package_deb)"
fi
for place in /etc/prenosgk /var/lib/prenosgk; do
    if [[ -e $place ]]; then
        fail "$place exists: run this check only where prenosgk was never installed"
    fi
done
if [[ "$(dpkg-query -W -f='${Status}' prenosgk 2>/dev/null || true)" == *installed* ]]; then
    fail "prenosgk is installed: run this check only where it is not"
fi

# The package, built as the user who runs the check; its build log only on failure.
log=$(mktemp)
if ! "$source_dir/package.sh" >"$log" 2>&1; then
    cat "$log"
    rm -f "$log"
    fail "package.sh"
fi
rm -f "$log"
version=$(sed -n 's/^project(prenosgk VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
deb=$(ls "$source_dir/build/package/prenosgk_${version}_"*.deb)

if [[ $(id -u) -ne 0 ]]; then
    exec sudo -n bash "$source_dir/tests/package/check-deb-installed.sh" "$deb"
fi
exec bash "$source_dir/tests/package/check-deb-installed.sh" "$deb"
