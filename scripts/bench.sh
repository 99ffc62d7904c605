#!/usr/bin/env bash
# Builds in Release, runs every benchmark program and checks bench/targets.txt:
# one line per target (figure, baseline, ratio, target, met or missed); exits
# non-zero when a target is missed or a program fails. A report, not a test.
# bench.sh [extra cmake options...]; HOPHOME_BUILD_DIR picks the tree
# (build-release), HOPHOME_BENCH_REPETITIONS the runs whose median counts (5;
# a benchmark that names its own count keeps it). Every repetition is kept in
# the JSON, and a target is missed when any repetition of its benchmark or of
# its peer reports an error, whatever the median says.
set -uo pipefail
cd "$(dirname "$0")/.."
dir=${HOPHOME_BUILD_DIR:-build-release}
reps=${HOPHOME_BENCH_REPETITIONS:-5}
bash scripts/build.sh "$dir" -DCMAKE_BUILD_TYPE=Release -DHOPHOME_TESTS=OFF "$@" || exit 1
out="$dir/bench-results"
rm -rf "$out"
mkdir -p "$out"
status=0
echo "cores: $(nproc)"
for prog in "$dir"/bench/*_bench; do
  [ -x "$prog" ] || continue
  name=$(basename "$prog")
  if ! "$prog" --benchmark_repetitions="$reps" --benchmark_display_aggregates_only=true \
      --benchmark_format=json --benchmark_out="$out/$name.json" >/dev/null 2>"$out/$name.log"; then
    echo "$name failed: see $out/$name.log"; status=1
  fi
done
python3 scripts/bench_verdict.py "$out" bench/targets.txt || status=1
exit $status
