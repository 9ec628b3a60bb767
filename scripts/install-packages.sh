#!/usr/bin/env bash
# Installs the Debian packages of a package list that are missing; does nothing
# when all are there. Usage: scripts/install-packages.sh build|test|run
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

packages=()
for list in "$@"; do
    while read -r name _; do
        [[ -z "$name" || "$name" == \#* ]] || packages+=("$name")
    done <"$here/packages-$list.txt"
done

missing=()
for name in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$name" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$name")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo -n)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
