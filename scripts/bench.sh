#!/usr/bin/env bash
# Builds in Release, runs every benchmark program and checks bench/targets.txt:
# one line per target (figure, baseline, ratio, target, met or missed); exits
# non-zero when a target is missed or a program fails. A report, not a test.
# bench.sh [extra cmake options...]; HOPHOME_BUILD_DIR picks the tree
# (build-release), HOPHOME_BENCH_REPETITIONS the runs whose median counts (5).
set -uo pipefail
cd "$(dirname "$0")/.."
dir=${HOPHOME_BUILD_DIR:-build-release}
reps=${HOPHOME_BENCH_REPETITIONS:-5}
bash scripts/build.sh "$dir" -DCMAKE_BUILD_TYPE=Release -DHOPHOME_TESTS=OFF "$@" || exit 1
out="$dir/bench-results"
mkdir -p "$out"
status=0
echo "cores: $(nproc)"
for prog in "$dir"/bench/*_bench; do
  [ -x "$prog" ] || continue
  name=$(basename "$prog")
  if ! "$prog" --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
      --benchmark_format=json --benchmark_out="$out/$name.json" >/dev/null 2>"$out/$name.log"; then
    echo "$name failed: see $out/$name.log"; status=1
  fi
done
python3 - "$out" bench/targets.txt <<'PY' || status=1
import json, os, re, sys

out_dir, targets = sys.argv[1], sys.argv[2]
scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
results = {}  # (program, benchmark) -> entry; the median wins over a single run

for f in os.listdir(out_dir):
    if not f.endswith(".json"):
        continue
    with open(os.path.join(out_dir, f)) as h:
        for b in json.load(h).get("benchmarks", []):
            if b.get("error_occurred") or b.get("aggregate_name", "median") != "median":
                continue
            key = (f[:-5], b.get("run_name", b["name"]))
            if b.get("run_type") == "aggregate" or key not in results:
                results[key] = b

def seconds(b):
    return b["real_time"] * scale[b.get("time_unit", "ns")]

def duration(t):
    for unit in ("s", "ms", "us", "ns"):
        if t >= scale[unit] or unit == "ns":
            return "%.4g %s" % (t / scale[unit], unit)

def rate(b):
    if "bytes_per_second" in b:
        return "%.1f MiB/s" % (b["bytes_per_second"] / 2**20)
    return duration(seconds(b))

missed = 0
for line in open(targets):
    fields = line.split("#", 1)[0].split()
    if not fields:
        continue
    name, prog, bench, peer, target = fields
    ours, base = results.get((prog, bench)), results.get((prog, peer))
    m = re.fullmatch(r"(ratio>=|time<=)([0-9.]+)(ns|us|ms|s)?", target)
    if not m or ours is None or (m.group(1) == "ratio>=" and base is None):
        lost = bench if ours is None else peer
        print("%-16s no result for %s %s  target %s  missed" % (name, prog, lost, target))
        missed += 1
        continue
    if m.group(1) == "ratio>=":
        both = "bytes_per_second" in ours and "bytes_per_second" in base
        ratio = ours["bytes_per_second"] / base["bytes_per_second"] if both else seconds(base) / seconds(ours)
        ok, baseline = ratio >= float(m.group(2)), rate(base)
    else:
        bound = float(m.group(2)) * scale[m.group(3) or "s"]
        ratio = seconds(ours) / bound
        ok, baseline = ratio <= 1.0, duration(bound)
    figure = rate(ours) if m.group(1) == "ratio>=" else duration(seconds(ours))
    missed += not ok
    print("%-16s %-14s baseline %-14s ratio %6.2f  target %-12s %s"
          % (name, figure, baseline, ratio, target, "met" if ok else "missed"))
sys.exit(1 if missed else 0)
PY
exit $status
