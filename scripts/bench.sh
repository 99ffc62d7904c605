#!/usr/bin/env bash
# Builds in Release, runs every benchmark program and checks bench/targets.txt:
# one line per target (figure, baseline, ratio, target, met or missed); exits
# non-zero when a target is missed or a program fails. A report, not a test.
# bench.sh [extra cmake options...]; HOPHOME_BUILD_DIR picks the tree
# (build-release), HOPHOME_BENCH_REPETITIONS how many times each program runs
# (5; a "runs PROGRAM N" line in targets.txt gives a noisy one more).
#
# Each run of a program is one repetition of each of its benchmarks, kept in
# its own JSON file; the verdict takes the median over all of them, and a
# target is missed when any repetition of its benchmark or of its peer reports
# an error, whatever the median says. (Repetitions inside one run would leave
# the statistics to the library, whose version here crashes on a repetition
# that erred.) Runs alternate between programs' benchmarks in order, so a
# benchmark and its peer meet the same moments of a noisy machine.
# HOPHOME_BENCH_ONLY (program names, space-separated) runs those programs alone
# and checks only their targets; HOPHOME_BENCH_OUT is where results go
# ($dir/bench-results).
set -uo pipefail
cd "$(dirname "$0")/.."
dir=${HOPHOME_BUILD_DIR:-build-release}
reps=${HOPHOME_BENCH_REPETITIONS:-5}
bash scripts/build.sh "$dir" -DCMAKE_BUILD_TYPE=Release -DHOPHOME_TESTS=OFF "$@" || exit 1
out=${HOPHOME_BENCH_OUT:-$dir/bench-results}
rm -rf "$out"
mkdir -p "$out"
status=0
echo "cores: $(nproc)"
for prog in "$dir"/bench/*_bench; do
  [ -x "$prog" ] || continue
  name=$(basename "$prog")
  if [ -n "${HOPHOME_BENCH_ONLY:-}" ] && [[ " $HOPHOME_BENCH_ONLY " != *" $name "* ]]; then
    continue
  fi
  runs=$(awk -v p="$name" '$1 == "runs" && $2 == p { print $3 }' bench/targets.txt)
  for ((r = 1; r <= ${runs:-$reps}; ++r)); do
    # 0.1 s a benchmark where it does not fix its own iterations.
    if ! "$prog" --benchmark_min_time="${HOPHOME_BENCH_MIN_TIME:-0.1}" --benchmark_format=json \
        --benchmark_out="$out/$name.$r.json" >/dev/null 2>>"$out/$name.log"; then
      echo "$name failed (run $r): see $out/$name.log"; status=1
    fi
  done
done
python3 scripts/bench_verdict.py "$out" bench/targets.txt ${HOPHOME_BENCH_ONLY:-} || status=1
exit $status
