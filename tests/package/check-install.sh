#!/usr/bin/env bash
# Installs a build tree into a staging directory, as the Debian package does, and
# checks what was installed: every file in its place; the desktop entry, the
# AppStream metainfo, the systemd units and the account's sysusers file by their
# validators; the manuals by man's own warnings; every option and exit status of
# --help in the manual; and the period that the month-start run asks for.
#
#   check-install.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

source "$(dirname "$0")/failures.sh"
# Runs a validator; any word from it, or a failure, fails the check.
quiet() {
    local output
    if ! output=$("$@" 2>&1) || [[ -n "$output" ]]; then
        fail "$*"
        echo "$output"
    fi
}

DESTDIR=$stage cmake --install "$build" >/dev/null
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
root=$stage$prefix
units=$root/lib/systemd/system

for file in bin/prenosgk bin/prenosgk-tools lib/prenosgk/transfer-last-month \
    lib/systemd/system/prenosgk-transfer@.service lib/systemd/system/prenosgk-transfer@.timer \
    lib/systemd/system/prenosgk-deliver@.service lib/sysusers.d/prenosgk.conf \
    lib/tmpfiles.d/prenosgk.conf \
    share/man/man1/prenosgk.1 share/man/man1/prenosgk-tools.1 \
    share/applications/local.bank.prenosgk.desktop \
    share/metainfo/local.bank.prenosgk.metainfo.xml \
    share/icons/hicolor/scalable/apps/prenosgk.svg share/doc/prenosgk/README.md \
    share/doc/prenosgk/docs/report.png; do
    [[ -f "$root/$file" ]] || fail "not installed: $file"
done
for program in bin/prenosgk bin/prenosgk-tools lib/prenosgk/transfer-last-month; do
    [[ -x "$root/$program" ]] || fail "not executable: $program"
done

quiet desktop-file-validate "$root/share/applications/local.bank.prenosgk.desktop"
# The metainfo with its desktop entry and icon, as a software centre reads them.
if ! output=$(appstreamcli validate-tree --no-net "$root" 2>&1); then
    fail "appstreamcli validate-tree"
    echo "$output"
fi

# The units need the system's own units (the targets they start after) in the
# same root, where systemd-analyze also finds the programs they run.
mkdir -p "$stage/usr/lib/systemd"
cp -rn /usr/lib/systemd/system "$stage/usr/lib/systemd/"
quiet systemd-analyze verify --man=no --root="$stage" "$units/prenosgk-transfer@0.service" \
    "$units/prenosgk-transfer@0.timer" "$units/prenosgk-deliver@17.service"
grep -q '^LoadCredential=password:' "$units/prenosgk-transfer@.service" ||
    fail "the transfer service takes no password credential"

# The services' account, as the package's installation creates it.
mkdir -p "$stage/etc"
systemd-sysusers --root="$stage" "$root/lib/sysusers.d/prenosgk.conf" >/dev/null 2>&1 ||
    fail "systemd-sysusers refuses prenosgk.conf"
grep -q '^prenosgk:x:[0-9]*:[0-9]*:[^:]*:/var/lib/prenosgk:/usr/sbin/nologin$' "$stage/etc/passwd" ||
    fail "no account prenosgk without login at home in /var/lib/prenosgk"
grep -q '^prenosgk:' "$stage/etc/group" || fail "no group prenosgk"
# Its shared directory, as the package's installation makes it.
systemd-tmpfiles --root="$stage" --create "$root/lib/tmpfiles.d/prenosgk.conf" >/dev/null 2>&1 ||
    fail "systemd-tmpfiles refuses prenosgk.conf"
group=$(awk -F: '$1 == "prenosgk" { print $3 }' "$stage/etc/group")
[[ "$(stat -c '%a %g' "$stage/var/lib/prenosgk" 2>&1)" == "2770 $group" ]] ||
    fail "/var/lib/prenosgk is not the group prenosgk's, mode 2770"

# The manuals: man's warnings, the version, and what --help says.
render() { MANWIDTH=100 man --warnings -l "$1" 2>"$stage.warnings"; }
for page in prenosgk prenosgk-tools; do
    render "$root/share/man/man1/$page.1" >"$stage/$page.txt"
    [[ -s "$stage.warnings" ]] && { fail "man warns about $page.1"; cat "$stage.warnings"; }
    grep -q "prenosgk $version" "$stage/$page.txt" || fail "$page.1 does not carry version $version"
done
rm -f "$stage.warnings"
[[ "$("$root/bin/prenosgk" --version)" == "prenosgk $version" ]] || fail "--version is not $version"

# Every option that --help names, in the manual of the same program.
options_in_manual() {
    local help=$1 manual=$2 option
    for option in $(grep -oE -- '(^|[ [(|])--?[a-z][a-z-]*' <<<"$help" | grep -oE -- '--?[a-z-]+' |
        sort -u); do
        grep -qE -- "(^|[^a-z-])$option([^a-z-]|$)" "$manual" || fail "$option is not in $manual"
    done
}
help=$("$root/bin/prenosgk" --help)
options_in_manual "$help" "$stage/prenosgk.txt"
options_in_manual "$("$root/bin/prenosgk-tools" --help)" "$stage/prenosgk-tools.txt"
# Every exit status of --help, under the manual's exit statuses.
statuses=$(sed -n '/^IZHODNI STATUS/,/^[^ ]/p' "$stage/prenosgk.txt")
for status in $(sed -n '/^Exit status:/,$s/^  \([0-9]\)  .*/\1/p' <<<"$help"); do
    grep -qE "^ +$status +[a-zč]" <<<"$statuses" || fail "exit status $status is not in the manual"
done

# The month-start run asks for last month, the year's turn and a leap February
# included; it refuses to run without the service manager's credentials.
cat >"$stage/prenosgk" <<'FAKE'
#!/bin/sh
echo "$@"
FAKE
mkdir "$stage/today"
run="$stage/transfer-last-month"
sed "s|$prefix/bin/prenosgk|$stage/prenosgk|" "$root/lib/prenosgk/transfer-last-month" >"$run"
chmod +x "$stage/prenosgk" "$run"
while read -r today expected; do
    # "date" answers today's month as if it were $today.
    printf '#!/bin/sh\n[ "$1" = +%%Y-%%m-01 ] && { echo %s; exit; }\nexec /bin/date "$@"\n' \
        "${today:0:8}01" >"$stage/today/date"
    chmod +x "$stage/today/date"
    got=$(PATH="$stage/today:$PATH" CREDENTIALS_DIRECTORY=/run/credentials/x "$run" 2)
    [[ "$got" == "--password-file /run/credentials/x/password --transfer $expected --activity 2" ]] ||
        fail "on $today the month-start run asks for: $got"
done <<'DAYS'
2027-01-01 --from 2026-12-01 --to 2026-12-31
2028-03-01 --from 2028-02-01 --to 2028-02-29
2027-03-15 --from 2027-02-01 --to 2027-02-28
2026-08-01 --from 2026-07-01 --to 2026-07-31
DAYS
if env -u CREDENTIALS_DIRECTORY "$run" 2 >/dev/null 2>&1; then
    fail "the month-start run ran without credentials"
fi

finish "Installed files"
