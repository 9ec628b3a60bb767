#!/usr/bin/env bash
# A mutation sample of the program's guards: each row of guards.tsv switches one
# guard off in a copy of the tree (build/mutants/tree), the copy is built
# incrementally and the whole suite runs against the servers ./test.sh starts. A
# mutant is killed when a test fails; it survived when the suite stays green. The
# source of the copy is restored after each row; the working tree is never touched.
#
#   tools/mutants/run.sh [--check | --first-failure] [ID...]
#
# With IDs only those rows run, otherwise all. --check only checks that each
# row's guard occurs once in its file, without building. --first-failure ends the
# suite at the first failing test (quicker, names one killing test). The result goes to
# build/mutants/result.tsv and is printed as a table; the exit status is 0 only
# when every mutant run was killed.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
table=tools/mutants/guards.tsv
work=build/mutants
tree=$work/tree
# Laid out as build/test is in the working tree, so that ccache gives the copy
# what build/test compiled (with CCACHE_NOHASHDIR set for both).
build=$tree/build/test
result=$work/result.tsv

# The Debian package's test builds a release package and installs it on the
# machine: it tests the packaging, not a guard, and two of it cannot run at once.
ctest_options=(-E '^package_deb$')
check_only=
case "${1:-}" in
--first-failure) shift; ctest_options+=(--stop-on-failure) ;;
--check) shift; check_only=1 ;;
esac
wanted=("$@")

# The table's rows as id, file, guard, replacement, protects; "(nothing)" as the
# replacement removes the guard's text.
rows() {
    local id file guard replacement protects
    while IFS=$'\t' read -r id file guard replacement protects; do
        [[ -z "$id" || "$id" == \#* || "$id" == id ]] && continue
        [[ ${#wanted[@]} -eq 0 || " ${wanted[*]} " == *" $id "* ]] || continue
        printf '%s\t%s\t%s\t%s\t%s\0' "$id" "$file" "$guard" "$replacement" "$protects"
    done <"$table"
}

# The copy gets the project's files (tracked and new, not ignored ones); a file is
# copied again only when its content differs, so that the incremental build
# recompiles only what changed, and a file left mutated by an interrupted run is
# put right.
sync_tree() {
    mkdir -p "$tree"
    local file
    while IFS= read -r -d '' file; do
        [[ -f "$file" ]] || continue
        if ! cmp -s "$file" "$tree/$file"; then
            mkdir -p "$tree/$(dirname "$file")"
            cp "$file" "$tree/$file"
        fi
    done < <(git ls-files -z --cached --others --exclude-standard)
}

# Replaces the guard's text, which must occur once in its file; a run of blanks
# in the table's text matches any run of blanks, line ends included, so that a
# guard may span lines. Prints nothing on success, the reason otherwise.
apply_mutant() {
    local file=$1 guard=$2 replacement=$3
    [[ "$replacement" == "(nothing)" ]] && replacement=
    GUARD=$guard REPLACEMENT=$replacement perl -0777 -i -pe '
        BEGIN {
            $pattern = join("\\s+", map { quotemeta } split(" ", $ENV{GUARD}));
            $replacement = $ENV{REPLACEMENT};
        }
        $count = () = /$pattern/g;
        if ($count == 1) { s/$pattern/$replacement/ }
        else { print STDERR "the guard occurs $count times in the file\n"; $failed = 1 }
        END { exit($failed ? 3 : 0) }
    ' "$file" 2>&1 >/dev/null || true
}

restore() {
    [[ -n "${mutated:-}" ]] || return 0
    cp "$root/$mutated" "$tree/$mutated"
    mutated=
}

export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
# Debug information holds the build directory; without it in the hash, a fresh
# copy reuses what an earlier run of the sample compiled.
export CCACHE_NOHASHDIR=1

if [[ -n "$check_only" ]]; then
    status=0
    while IFS=$'\t' read -r -d '' id file guard replacement protects; do
        scratch=$(mktemp)
        cp "$file" "$scratch"
        reason=$(apply_mutant "$scratch" "$guard" "$replacement")
        rm -f "$scratch"
        [[ -z "$reason" ]] || { echo "$id: $file: $reason"; status=1; }
    done < <(rows)
    exit $status
fi

scripts/install-packages.sh build test
sync_tree
cmake -S "$tree" -B "$build" -G Ninja -DPRENOSGK_WERROR=ON >/dev/null
echo "Building the unchanged copy"
cmake --build "$build" >"$work/build.log" 2>&1 || { tail -n 40 "$work/build.log"; exit 1; }

source "$tree/tests/servers/postgres.sh"
source "$tree/tests/servers/samba.sh"
finish() {
    restore
    postgres_stop
    samba_stop
}
trap finish EXIT
trap 'exit 130' INT TERM
postgres_start
samba_start

# A mutant counts as killed only against a suite that passes without it.
echo "Running the suite on the unchanged copy"
if ! ctest --test-dir "$build" -j 2 --timeout 300 "${ctest_options[@]}" >"$work/unchanged.test.log" 2>&1; then
    echo "The suite fails on the unchanged copy; see $work/unchanged.test.log"
    exit 1
fi

printf 'id\toutcome\tseconds\tfailing tests\n' >"$result"
total=0
killed=0
while IFS=$'\t' read -r -d '' id file guard replacement protects; do
    total=$((total + 1))
    started=$SECONDS
    echo "== $id: $protects"
    outcome=
    failing=
    reason=$(apply_mutant "$tree/$file" "$guard" "$replacement")
    if [[ -n "$reason" ]]; then
        outcome="not found"
        failing="$file: $reason"
    else
        mutated=$file
        if ! cmake --build "$build" >"$work/$id.build.log" 2>&1; then
            outcome="does not build"
            failing="see $work/$id.build.log"
        elif ctest --test-dir "$build" -j 2 --timeout 300 "${ctest_options[@]}" \
            >"$work/$id.test.log" 2>&1; then
            outcome=survived
        else
            outcome=killed
            killed=$((killed + 1))
            failing=$(cut -d: -f2 "$build/Testing/Temporary/LastTestsFailed.log" | paste -sd' ')
        fi
        restore
    fi
    printf '%s\t%s\t%s\t%s\n' "$id" "$outcome" $((SECONDS - started)) "$failing" | tee -a "$result"
done < <(rows)

# The copy is left built as the working tree is, for the next run.
cmake --build "$build" >"$work/build.log" 2>&1 || true
echo
column -t -s $'\t' "$result"
echo "$killed of $total mutants killed"
[[ $total -gt 0 && $killed -eq $total ]]
