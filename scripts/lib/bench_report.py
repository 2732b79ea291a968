"""Prints the median of every benchmark beside its same-run baseline (Layer_<case> over Bare_<case>)."""
import json
import sys

UNITS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def seconds(row):
    return row["real_time"] * UNITS[row.get("time_unit", "ns")]


def readable(value):
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("us", 1e-6)):
        if value >= scale:
            return f"{value / scale:.3g} {unit}"
    return f"{value / 1e-9:.3g} ns"


def counters(row):
    skip = {"name", "run_name", "run_type", "repetitions", "repetition_index", "threads", "iterations",
            "real_time", "cpu_time", "time_unit", "aggregate_name", "aggregate_unit", "family_index",
            "per_family_instance_index", "error_occurred", "error_message"}
    return ", ".join(f"{k} {v:.4g}" for k, v in row.items() if k not in skip and isinstance(v, (int, float)))


def main(paths):
    medians = {}
    for path in paths:
        with open(path) as f:
            report = json.load(f)
        for row in report.get("benchmarks", []):
            if row.get("aggregate_name") == "median":
                medians[row["run_name"]] = (path, row)
    paired = set()
    print(f"{'case':44} {'ours':>12} {'baseline':>12} {'ratio':>7}  counters (ours)")
    for name, (_, row) in sorted(medians.items()):
        if not name.startswith("Layer_"):
            continue
        case = name[len("Layer_"):]
        bare = medians.get("Bare_" + case)
        if not bare:
            continue
        paired.update({name, "Bare_" + case})
        ours, base = seconds(row), seconds(bare[1])
        print(f"{case:44} {readable(ours):>12} {readable(base):>12} {ours / base:>6.2f}x  {counters(row)}")
        if counters(bare[1]):
            print(f"{'':44} {'':>12} {'':>12} {'':>7}  counters (baseline) {counters(bare[1])}")
    alone = [n for n in sorted(medians) if n not in paired]
    if alone:
        print("\nwithout a baseline:")
        for name in alone:
            print(f"  {name:42} {readable(seconds(medians[name][1])):>12}  {counters(medians[name][1])}")


if __name__ == "__main__":
    main(sys.argv[1:])
