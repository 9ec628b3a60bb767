#!/usr/bin/env bash
# The root's part of check-deb.sh: installs the package DEB with its dependencies,
# checks the installed files and the program's runs as accountants, purges the
# package and restores the machine. Run by check-deb.sh, as root.
#
#   check-deb-installed.sh DEB
set -euo pipefail
deb=$1
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8

work=$(mktemp -d)
ana=prenosgk-ana     # the accountant who runs the transfer
bojan=prenosgk-bojan # another member of the group, who delivers it
source "$(dirname "$0")/failures.sh"
# Runs a validator; any failure fails the check, with what it said.
valid() {
    local output
    output=$("$@" 2>&1) || { fail "$*"; echo "$output"; }
}

for user in $ana $bojan; do
    if getent passwd $user >/dev/null || [[ -e /home/$user ]]; then
        echo "FAIL: the account $user or /home/$user exists already"
        exit 1
    fi
done
had_account=$(getent passwd prenosgk >/dev/null && echo yes || echo no)
had_group=$(getent group prenosgk >/dev/null && echo yes || echo no)
dpkg-query -W -f='${Package}\n' | sort >"$work/packages-before"

restore() {
    local user
    for user in $ana $bojan; do
        if getent passwd $user >/dev/null; then userdel --remove $user 2>/dev/null || true; fi
    done
    if [[ "$(dpkg-query -W -f='${Status}' prenosgk 2>/dev/null || true)" == *" installed" ]]; then
        apt-get purge -y -qq prenosgk >/dev/null 2>&1 || true
    fi
    # The dependencies the package brought, and what purging left on purpose.
    local brought
    brought=$(dpkg-query -W -f='${Package}\n' | sort | comm -13 "$work/packages-before" -)
    if [[ -n "$brought" ]]; then apt-get purge -y -qq $brought >/dev/null 2>&1 || true; fi
    rm -rf /var/lib/prenosgk /etc/prenosgk
    if [[ $had_account == no ]] && getent passwd prenosgk >/dev/null; then userdel prenosgk; fi
    if [[ $had_group == no ]] && getent group prenosgk >/dev/null; then groupdel prenosgk; fi
    rm -rf "$work"
}
trap restore EXIT

apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 || {
    cat "$work/apt.log"
    echo "FAIL: apt-get install $deb"
    exit 1
}
dpkg-query -L prenosgk | sort >"$work/installed"

# The installed files, by their validators, where the system looks for them.
[[ "$(prenosgk --version)" == "prenosgk $(dpkg-query -W -f='${Version}' prenosgk)" ]] ||
    fail "prenosgk --version is not the package's version"
[[ "$(command -v prenosgk)" == /usr/bin/prenosgk ]] || fail "prenosgk is not on the path"
[[ "$(man -w prenosgk 2>&1)" == /usr/share/man/man1/prenosgk.1* ]] || fail "man -w prenosgk"
[[ "$(man -w prenosgk-tools 2>&1)" == /usr/share/man/man1/prenosgk-tools.1* ]] ||
    fail "man -w prenosgk-tools"
valid desktop-file-validate /usr/share/applications/local.bank.prenosgk.desktop
valid appstreamcli validate --no-net /usr/share/metainfo/local.bank.prenosgk.metainfo.xml
# With the system's own units and the installed manual (Documentation=man:...).
valid systemd-analyze verify /usr/lib/systemd/system/prenosgk-transfer@0.service \
    /usr/lib/systemd/system/prenosgk-transfer@0.timer /usr/lib/systemd/system/prenosgk-deliver@1.service

# What the package's installation made: the services' account and the group's place.
getent passwd prenosgk | grep -q ':/var/lib/prenosgk:/usr/sbin/nologin$' ||
    fail "no account prenosgk without login at home in /var/lib/prenosgk"
[[ "$(stat -c '%a %G' /var/lib/prenosgk 2>&1)" == "2770 prenosgk" ]] ||
    fail "/var/lib/prenosgk is not the group prenosgk's, mode 2770"

# The administrator's configuration: an alias for the demo database, a SQLite
# file named by a relative path (so in the shared place), offered at the login.
cat >/etc/prenosgk/aliases.ini <<'INI'
[DEMO]
driver=sqlite
database=DEMO.sqlite
INI
printf '[login]\nalias=DEMO\n' >/etc/prenosgk/prenosgk.ini
chmod 644 /etc/prenosgk/aliases.ini /etc/prenosgk/prenosgk.ini
database=/var/lib/prenosgk/DEMO.sqlite
prenosgk-tools demo --sqlite "$database" >/dev/null
chgrp prenosgk "$database"
chmod 660 "$database"

for user in $ana $bojan; do
    useradd --create-home --groups prenosgk --shell /bin/sh $user
    install -d -o $user -g $user -m 700 /home/$user/izhod
done
# As the user, with a login's environment and nothing of this script's.
as() {
    local user=$1
    shift
    (cd /home/$user/izhod && setpriv --reuid=$user --regid=$user --init-groups \
        env -i HOME=/home/$user USER=$user LOGNAME=$user PATH=/usr/bin:/bin LANG=C.UTF-8 "$@")
}

first=$(date +%Y-%m-01)
from=$(date -d "$first -1 month" +%F)
to=$(date -d "$first -1 day" +%F)
marker=$work/marker
touch "$marker"

# Ana's month-end transfer: written and kept, not delivered (no delivery settings).
status=0
as $ana prenosgk --transfer --from "$from" --to "$to" --activity 0 >"$work/transfer.out" 2>&1 ||
    status=$?
[[ $status -eq 3 ]] || { fail "the transfer ended with $status, not 3"; cat "$work/transfer.out"; }
number=$(sed -n 's/^Prenos \([0-9]*\) ni bil dostavljen.*/\1/p' "$work/transfer.out" | head -1)
[[ -n "$number" ]] || { fail "the transfer names no number to deliver"; cat "$work/transfer.out"; }
[[ -n "$(ls /home/$ana/izhod)" ]] || fail "no general-ledger file in the working directory"
[[ -f /home/$ana/.local/state/prenosgk/NAPAKE.TXT ]] || fail "no error list in Ana's state directory"
[[ "$(stat -c '%a' /home/$ana/.local/state/prenosgk 2>&1)" == 700 ]] ||
    fail "Ana's state directory is not hers alone"

# Its kept copy: for the group to read (and to deliver), for nobody else.
kept=$(ls /var/lib/prenosgk/arhiv/* 2>/dev/null | head -1)
[[ -n "$kept" ]] || fail "no kept copy in /var/lib/prenosgk/arhiv"
if [[ -n "$kept" ]]; then
    [[ "$(stat -c '%a %G' "$kept")" == "640 prenosgk" ]] ||
        fail "the kept copy is $(stat -c '%a %G' "$kept"), not 640 of the group prenosgk"
    [[ "$(stat -c '%a %G' /var/lib/prenosgk/arhiv)" == "2770 prenosgk" ]] ||
        fail "the archive is $(stat -c '%a %G' /var/lib/prenosgk/arhiv), not 2770 of the group"
    as $bojan cat "$kept" >/dev/null 2>&1 || fail "Bojan of the group cannot read the kept copy"
    if setpriv --reuid=nobody --regid=nogroup --clear-groups cat "$kept" >/dev/null 2>&1; then
        fail "someone outside the group reads the kept copy"
    fi
fi

# Bojan delivers it: read and tried, still not delivered without delivery settings.
status=0
as $bojan prenosgk --deliver "$number" >"$work/deliver.out" 2>&1 || status=$?
if [[ $status -ne 3 ]] || ! grep -q "^Prenos $number ni dostavljen. Najprej odpravite vzrok" "$work/deliver.out"; then
    fail "Bojan's delivery of transfer $number ended with $status, not 3 (still undelivered)"
    cat "$work/deliver.out"
fi

# Bojan's trial of another activity: its files in its directory only.
status=0
as $bojan mkdir /home/$bojan/poskus
as $bojan prenosgk --transfer --from "$from" --to "$to" --activity 2 --trial /home/$bojan/poskus \
    >"$work/trial.out" 2>&1 || status=$?
[[ $status -eq 0 ]] || { fail "the trial ended with $status, not 0"; cat "$work/trial.out"; }
[[ -n "$(ls /home/$bojan/poskus)" ]] || fail "the trial wrote nothing into its directory"

# Nothing the accountants' runs wrote lies outside the installed program's places:
# the group's /var/lib/prenosgk, each user's XDG state directory (and the
# directories above it that it needs), the working and trial directories given.
find / \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp -o -path /mnt \
    -o -path /media -o -path "$work" \) -prune -o -newer "$marker" \
    \( -user $ana -o -user $bojan -o -group prenosgk \) -print 2>/dev/null |
    grep -vE "^(/var/lib/prenosgk(/.*)?|/home/($ana|$bojan)(/\.local(/state(/prenosgk(/.*)?)?)?)?|/home/$ana/izhod(/.*)?|/home/$bojan/poskus(/.*)?)$" \
        >"$work/outside" || true
if [[ -s "$work/outside" ]]; then
    fail "written outside the program's places:"
    cat "$work/outside"
fi

# Purging takes every installed file and the configuration; the bank's records,
# the archive and the journal in the database, stay.
apt-get purge -y -qq prenosgk >"$work/apt.log" 2>&1 || { fail "apt-get purge"; cat "$work/apt.log"; }
while read -r path; do
    if [[ -e "$path" && ! -d "$path" ]]; then fail "left after purging: $path"; fi
done <"$work/installed"
for dir in /etc/prenosgk /usr/lib/prenosgk /usr/share/doc/prenosgk; do
    if [[ -e $dir ]]; then fail "left after purging: $dir"; fi
done
[[ -n "$kept" && -f "$kept" ]] || fail "purging removed the archive"
[[ "$(sqlite3 "$database" 'SELECT COUNT(*) FROM PRENOSGKDNEVNIK' 2>&1)" =~ ^[1-9][0-9]*$ ]] ||
    fail "purging removed the journal"

finish "Installed package"
