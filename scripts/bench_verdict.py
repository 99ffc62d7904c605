#!/usr/bin/env python3
"""Checks the benchmark results in OUT_DIR against TARGETS (bench/targets.txt).

bench_verdict.py OUT_DIR TARGETS [PROGRAM...]: with programs named, only
their targets are checked (the others were not run).

One line per target: name, figure, baseline, ratio, target, met or missed.
A benchmark's figure is the median of its repetitions; every repetition is
read, and one that reports an error (in the benchmark or in its peer) makes
the target missed. Exits 1 when any target is missed.
"""
import json
import os
import re
import sys

SCALE = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def load(out_dir):
    """(program, run name) -> {"runs": [...], "errors": [...]}, over every
    PROGRAM.N.json (one run of the program each)."""
    results = {}
    for f in sorted(os.listdir(out_dir)):
        m = re.fullmatch(r"(.+?)(\.[0-9]+)?\.json", f)
        if not m:
            continue
        with open(os.path.join(out_dir, f)) as h:
            try:
                doc = json.load(h)
            except ValueError:
                continue  # a run that died midway: its program's failure is reported
        for b in doc.get("benchmarks", []):
            if b.get("run_type") == "aggregate":
                continue
            run = re.sub(r"/repeats:[0-9]+", "", b.get("run_name", b["name"]))
            r = results.setdefault((m.group(1), run), {"runs": [], "errors": []})
            if b.get("error_occurred"):
                r["errors"].append(b.get("error_message", "error"))
            else:
                r["runs"].append(b)
    return results


def median(result):
    """One entry holding the median of every number over the repetitions."""
    runs = result["runs"]
    if not runs:
        return None
    out = dict(runs[0])
    for key, value in runs[0].items():
        if isinstance(value, (int, float)) and not isinstance(value, bool):
            values = sorted(r[key] for r in runs if isinstance(r.get(key), (int, float)))
            out[key] = values[(len(values) - 1) // 2]
    out["repetitions"] = len(runs)
    return out


CLOCK = {"clock": "real_time"}  # cpu_time for a cpu: target


def seconds(b):
    return b[CLOCK["clock"]] * SCALE[b.get("time_unit", "ns")]


def duration(t):
    for unit in ("s", "ms", "us", "ns"):
        if abs(t) >= SCALE[unit] or unit == "ns":
            return "%.4g %s" % (t / SCALE[unit], unit)


def rate(b):
    if "bytes_per_second" in b:
        return "%.1f MiB/s" % (b["bytes_per_second"] / 2**20)
    return duration(seconds(b))


def number(v):
    return "%.4g" % v


def judge(kind, bound, unit, ours, base):
    """(figure, baseline, ratio, ok) for one target."""
    if kind == "ratio>=":  # throughput over the peer's
        both = "bytes_per_second" in ours and "bytes_per_second" in base
        ratio = (ours["bytes_per_second"] / base["bytes_per_second"] if both
                 else seconds(base) / seconds(ours))
        return rate(ours), rate(base), ratio, ratio >= bound
    if kind == "ratio<=":  # time over the peer's
        ratio = seconds(ours) / seconds(base)
        return duration(seconds(ours)), duration(seconds(base)), ratio, ratio <= bound
    if kind == "time<=":
        limit = bound * SCALE[unit or "s"]
        ratio = seconds(ours) / limit
        return duration(seconds(ours)), duration(limit), ratio, ratio <= 1.0
    raise ValueError(kind)


def main():
    out_dir, targets, only = sys.argv[1], sys.argv[2], set(sys.argv[3:])
    results = load(out_dir)
    missed = 0
    for line in open(targets):
        fields = line.split("#", 1)[0].split()
        if not fields or fields[0] == "runs":
            continue
        name, prog, bench, peer, target = fields
        if only and prog not in only:
            continue
        # "cpu:" compares processor time instead of wall time: for one thread
        # against one thread, time taken away by other processes drops out.
        cpu = target.startswith("cpu:")
        target = target[4:] if cpu else target
        ours = results.get((prog, bench))
        base = results.get((prog, peer)) if peer != "-" else None
        m = re.fullmatch(r"(ratio>=|ratio<=|time<=)([0-9.]+)(ns|us|ms|s)?", target)
        c = re.fullmatch(r"([A-Za-z_0-9]+)<=([A-Za-z_][A-Za-z_0-9]*|[0-9.]+)", target)
        needs_peer = m is not None and m.group(1) != "time<="
        for r in (ours, base):
            if r is not None:
                r["median"] = median(r)
        lost = None
        if ours is None or (ours["median"] is None and not ours["errors"]):
            lost = bench
        elif needs_peer and (base is None or (base["median"] is None and not base["errors"])):
            lost = peer
        if lost or not (m or c):
            why = "no result for %s %s" % (prog, lost) if lost else "bad target"
            print("%-22s %s  target %s  missed" % (name, why, target))
            missed += 1
            continue
        errors = ours["errors"] + (base["errors"] if base else [])
        CLOCK["clock"] = "cpu_time" if cpu else "real_time"
        if ours["median"] is None or (needs_peer and base["median"] is None):
            print("%-22s every repetition failed (%s)  target %s  missed" % (name, errors[0], target))
            missed += 1
            continue
        if m:
            figure, baseline, ratio, ok = judge(m.group(1), float(m.group(2)), m.group(3),
                                                ours["median"], base["median"] if base else None)
        else:
            counter, limit = c.group(1), c.group(2)
            source = base["median"] if base else ours["median"]
            value = ours["median"].get(counter)
            bound = float(limit) if re.fullmatch(r"[0-9.]+", limit) else source.get(limit)
            if value is None or bound is None:
                print("%-22s no counter %s  target %s  missed" % (name, counter, target))
                missed += 1
                continue
            figure, baseline = number(value), number(bound)
            ratio = value / bound if bound else value
            ok = value <= bound
        if errors:
            ok = False
        missed += not ok
        note = "" if not errors else "  (%d repetition(s) failed: %s)" % (len(errors), errors[0])
        print("%-22s %-14s baseline %-14s ratio %6.2f  target %-22s %s%s"
              % (name, figure, baseline, ratio, target, "met" if ok else "missed", note))
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
