#!/usr/bin/env python3
"""Checks the benchmark results in OUT_DIR against TARGETS (bench/targets.txt).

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
    """(program, run name) -> {"median": entry or None, "runs": [...], "errors": [...]}"""
    results = {}
    for f in sorted(os.listdir(out_dir)):
        if not f.endswith(".json"):
            continue
        with open(os.path.join(out_dir, f)) as h:
            try:
                doc = json.load(h)
            except ValueError:
                continue
        for b in doc.get("benchmarks", []):
            # A benchmark that sets its own repetition count carries it in its
            # name; targets name the benchmark without it.
            run = re.sub(r"/repeats:[0-9]+", "", b.get("run_name", b["name"]))
            key = (f[:-5], run)
            r = results.setdefault(key, {"median": None, "runs": [], "errors": []})
            if b.get("error_occurred"):
                r["errors"].append(b.get("error_message", "error"))
            elif b.get("run_type") == "aggregate":
                if b.get("aggregate_name") == "median":
                    r["median"] = b
            else:
                r["runs"].append(b)
    for r in results.values():
        if r["median"] is None and len(r["runs"]) == 1:
            r["median"] = r["runs"][0]  # a single run is its own median
    return results


def seconds(b):
    return b["real_time"] * SCALE[b.get("time_unit", "ns")]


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
    out_dir, targets = sys.argv[1], sys.argv[2]
    results = load(out_dir)
    missed = 0
    for line in open(targets):
        fields = line.split("#", 1)[0].split()
        if not fields:
            continue
        name, prog, bench, peer, target = fields
        ours = results.get((prog, bench))
        base = results.get((prog, peer)) if peer != "-" else None
        m = re.fullmatch(r"(ratio>=|ratio<=|time<=)([0-9.]+)(ns|us|ms|s)?", target)
        c = re.fullmatch(r"([A-Za-z_0-9]+)<=([A-Za-z_][A-Za-z_0-9]*|[0-9.]+)", target)
        needs_peer = m is not None and m.group(1) != "time<="
        lost = None
        if ours is None or ours["median"] is None:
            lost = bench
        elif needs_peer and (base is None or base["median"] is None):
            lost = peer
        if lost or not (m or c):
            why = "no result for %s %s" % (prog, lost) if lost else "bad target"
            print("%-22s %s  target %s  missed" % (name, why, target))
            missed += 1
            continue
        errors = ours["errors"] + (base["errors"] if base else [])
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
