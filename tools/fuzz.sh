#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang-14 into build-fuzz/ and runs each for a
# while, several at once (up to the number of cores), each from a copy of its corpus in a
# temporary folder: the tree's corpus only changes with --merge.
#
#   tools/fuzz.sh [SECONDS] [--merge] [TARGET...]
#
# SECONDS   how long each target runs (default 20, as ./test runs them)
# --merge   afterwards, add the inputs that reached new code to tests/fuzz/corpus/<target>/
# TARGET    only these targets (default: all of them)
#
# A target that finds a fault keeps the input in build-fuzz/fuzz-artifacts/<target>/, prints how
# to run it again, and makes the script fail. Every target prints how many inputs it ran.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh

ALL_TARGETS=(level_document stored_values storage_prefs storage_scores sqlite_scores sim_script online_json recording server_requests)
seconds=20
merge=0
targets=()
for arg in "$@"; do
    case "$arg" in
        --merge) merge=1 ;;
        ''|*[!0-9]*)
            if [[ " ${ALL_TARGETS[*]} " == *" $arg "* ]]; then
                targets+=("$arg")
            else
                echo "usage: tools/fuzz.sh [SECONDS] [--merge] [TARGET...] (targets: ${ALL_TARGETS[*]})" >&2
                exit 2
            fi
            ;;
        *) seconds=$arg ;;
    esac
done
[ ${#targets[@]} -gt 0 ] || targets=("${ALL_TARGETS[@]}")

ensure_packages "${FUZZ_PACKAGES[@]}"
JOBS=$(jobs_count)
root=$PWD
out=$root/build-fuzz
started=$SECONDS

say "Fuzz build (build-fuzz/: clang-14, libFuzzer + AddressSanitizer + UndefinedBehaviorSanitizer)"
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DMT_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$JOBS" --target fuzzers
built=$SECONDS

work=$(mktemp -d "${TMPDIR:-/tmp}/mt-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$out/fuzz-logs"

say "Fuzzing ${#targets[@]} targets for ${seconds} s each, up to $JOBS at once"
run_target() {
    local t=$1
    mkdir -p "$work/corpus/$t" "$work/cwd/$t" "$out/fuzz-artifacts/$t"
    cp -r "$root/tests/fuzz/corpus/$t/." "$work/corpus/$t/"
    # In a folder of its own: whatever a target might write lands there, not in the tree.
    local rc=0
    (cd "$work/cwd/$t" &&
        UBSAN_OPTIONS=print_stacktrace=1 "$out/tests/fuzz/fuzz_$t" "$work/corpus/$t" \
            -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
            -artifact_prefix="$out/fuzz-artifacts/$t/" >"$out/fuzz-logs/$t.log" 2>&1) || rc=$?
    echo "$rc" >"$work/$t.rc"
}
for t in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do wait -n || true; done
    run_target "$t" &
done
wait || true

failed=0
for t in "${targets[@]}"; do
    rc=$(cat "$work/$t.rc" 2>/dev/null || echo 1)
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/fuzz-logs/$t.log" | tail -1)
    if [ "$rc" -eq 0 ]; then
        printf '  %-16s %8s executions, no fault\n' "$t" "${runs:-?}"
        continue
    fi
    failed=1
    input=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$out/fuzz-logs/$t.log" | tail -1)
    printf '  %-16s %8s executions, FAULT (exit %s)\n' "$t" "${runs:-?}" "$rc"
    grep -aE 'fuzz check failed|runtime error|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|what\(\)' \
        "$out/fuzz-logs/$t.log" | head -n 4 | sed 's/^/      /' || true
    # Where in the game it happened: the first frame of the stack in the tree, outside the harness.
    grep -aE "^ +#[0-9]+ 0x[0-9a-f]+ in mt::" "$out/fuzz-logs/$t.log" | grep -v " $root/tests/" |
        grep -aoE "in mt::[A-Za-z_:]+.* $root/[^ ]+" | head -n 2 |
        sed -E "s|^in (mt::[A-Za-z_:]+).* $root/|      in \1 at |" || true
    echo "      log:   build-fuzz/fuzz-logs/$t.log"
    if [ -n "$input" ]; then
        echo "      input: ${input#"$root"/}"
        echo "      again: build-fuzz/tests/fuzz/fuzz_$t ${input#"$root"/}"
        echo "             (or without clang: build/tests/fuzz/fuzz_${t}_replay FILE)"
        echo "      keep it as a test: cp ${input#"$root"/} tests/fuzz/regressions/$t/<what-it-does>"
    fi
done

if [ "$merge" -eq 1 ]; then
    say "Merging new inputs into tests/fuzz/corpus/"
    for t in "${targets[@]}"; do
        before=$(find "tests/fuzz/corpus/$t" -type f | wc -l)
        (cd "$work/cwd/$t" && "$out/tests/fuzz/fuzz_$t" -merge=1 -rss_limit_mb=2048 -timeout=10 \
            "$root/tests/fuzz/corpus/$t" "$work/corpus/$t" >"$out/fuzz-logs/$t.merge.log" 2>&1) ||
            echo "  $t: the merge stopped on a fault (build-fuzz/fuzz-logs/$t.merge.log)"
        after=$(find "tests/fuzz/corpus/$t" -type f | wc -l)
        printf '  %-16s %d new input(s)\n' "$t" $((after - before))
    done
fi

say "Fuzzing took $((SECONDS - started)) s (build $((built - started)) s)"
exit "$failed"
