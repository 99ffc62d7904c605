#!/usr/bin/env bash
# The open search for new faults: every fuzz target runs for a set time from
# its committed corpus (fuzz/seeds/<target>) and what earlier campaigns kept,
# with a fresh random seed, several targets at once. Prints one line per
# target (executions, coverage, corpus, crashes) and exits non-zero when any
# input crashed, leaked, ran out of memory or timed out. Such an input is
# copied into fuzz/seeds/<target>/: commit it together with the fix, so the
# test command's fuzz run replays it from then on.
#   FUZZ_SECONDS   seconds per target (default 300)
#   FUZZ_JOBS      targets at once (default HOPHOME_JOBS, else the core count)
#   FUZZ_TARGETS   space-separated target names (default: every fuzz/*_fuzz.cpp)
#   HOPHOME_FUZZ_BUILD_DIR   the fuzz build (default build-fuzz/)
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-300}
jobs=${FUZZ_JOBS:-${HOPHOME_JOBS:-$(nproc)}}
dir=${HOPHOME_FUZZ_BUILD_DIR:-build-fuzz}
targets=${FUZZ_TARGETS:-$(for f in fuzz/*_fuzz.cpp; do basename "$f" .cpp; done)}
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"

command -v clang++ >/dev/null || { echo "fuzz.sh needs clang++"; exit 1; }
CC=clang CXX=clang++ ASAN_OPTIONS=detect_leaks=0 bash scripts/build.sh "$dir" \
  -DHOPHOME_FUZZ=ON -DHOPHOME_TESTS=OFF -DHOPHOME_RESOURCES=OFF || exit 1

# One target for $seconds: after a crash the search goes on from the same
# corpus for the time left, so one fault does not end the target's campaign.
fuzz_one() {  # target
  local t=$1 work=$dir/campaign/$1
  mkdir -p "$work/corpus" "$work/found"
  rm -f "$work"/log-*.txt
  local began now left run=0 execs=0 cov=0 ft=0 broken=0
  local corpora=("$work/corpus")
  [ -d "fuzz/seeds/$t" ] && corpora+=("fuzz/seeds/$t")
  began=$(date +%s)
  while :; do
    now=$(date +%s); left=$((seconds - (now - began)))
    [ "$left" -ge 1 ] || break
    run=$((run + 1))
    "$dir/fuzz/$t" -max_total_time="$left" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$work/found/" \
      "${corpora[@]}" >"$work/log-$run.txt" 2>&1
    local e c f
    e=$(sed -n 's/^stat::number_of_executed_units: //p' "$work/log-$run.txt" | tail -n 1)
    execs=$((execs + ${e:-0}))
    c=$(grep -o 'cov: [0-9]*' "$work/log-$run.txt" | tail -n 1 | cut -d' ' -f2)
    f=$(grep -o 'ft: [0-9]*' "$work/log-$run.txt" | tail -n 1 | cut -d' ' -f2)
    [ "${c:-0}" -gt "$cov" ] && cov=$c
    [ "${f:-0}" -gt "$ft" ] && ft=$f
    # A clean end means the time is up; a crash while the corpus is read
    # would only repeat.
    grep -q '^Done [0-9]* runs' "$work/log-$run.txt" && break
    grep -q 'INITED' "$work/log-$run.txt" || break
    # Stopped with nothing found: the target itself is broken.
    if ! ls "$work/found" 2>/dev/null | grep -vq '\.reported$'; then broken=1; break; fi
  done
  local found corpus
  found=$(find "$work/found" -type f ! -name '*.reported' | wc -l)
  corpus=$(find "${corpora[@]}" -type f | wc -l)
  [ "$broken" -eq 0 ] || found="$found (the target stopped: see $work/log-$run.txt)"
  printf '%-20s %5d s  %10d executions  cov %5d  ft %6d  corpus %5d  crashes %s\n' \
    "$t" "$seconds" "$execs" "$cov" "$ft" "$corpus" "$found"
  for a in "$work"/found/*; do
    [ -f "$a" ] || continue
    [ "${a%.reported}" = "$a" ] || continue
    mkdir -p "fuzz/seeds/$t"
    cp "$a" "fuzz/seeds/$t/$(basename "$a")"
    echo "  $t: $(basename "$a") added to fuzz/seeds/$t/ (see $work/log-*.txt); commit it with the fix"
    mv "$a" "$a.reported"
  done
}
export -f fuzz_one
export dir seconds

echo "fuzzing $(echo $targets | wc -w) targets for $seconds s each, $jobs at once"
results=$(printf '%s\n' $targets | xargs -P "$jobs" -I{} bash -c 'fuzz_one {}')
echo "$results"
if echo "$results" | grep -q 'crashes \([1-9]\|.*stopped\)'; then
  echo "FAILED: inputs that crash, leak or time out were found, or a target did not run"
  exit 1
fi
echo "fuzz: no crash, leak or timeout"
