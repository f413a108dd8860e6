#!/usr/bin/env python3
"""Runs the storage benchmark several times (three by default) and prints, for each
comparison, the ratio of the medians (ours over the system's) of every run, with the
least, the median and the greatest of them.

usage: ratios.py <bench_storage> [--runs N] [--repetitions N] [benchmark flags...]
"""
import argparse
import json
import statistics
import subprocess
import sys
import tempfile

# ours, the system doing the same work
PAIRS = [
    ("listing vs readdir + statx", "Listing_FindFirstFindNext", "Listing_ReaddirStatx"),
    ("tree copy vs cp -r --preserve=timestamps, 2,000 files / 100 MiB", "TreeCopy_Copy/large",
     "TreeCopy_CpRPreserveTimestamps/large"),
    ("tree copy vs cp -r --preserve=timestamps, 20,000 files of 4 KiB", "TreeCopy_Copy/small",
     "TreeCopy_CpRPreserveTimestamps/small"),
    ("merging move vs readdir + renameat2 + rmdir", "TreeMerge_Move", "TreeMerge_ReaddirRenameRmdir"),
]


def medians(path):
    """Median real time of every benchmark in a JSON report, by name without its options."""
    with open(path) as report:
        runs = json.load(report)["benchmarks"]
    out = {}
    for run in runs:
        if run.get("aggregate_name") == "median":
            name = "/".join(part for part in run["run_name"].split("/")
                            if ":" not in part and part != "manual_time")
            out[name] = run["real_time"]
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bench")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--repetitions", type=int, default=15)
    args, extra = parser.parse_known_args()
    names = "|".join(name for _, ours, theirs in PAIRS for name in (ours, theirs))
    ratios = {label: [] for label, _, _ in PAIRS}
    width = max(len(label) for label in ratios)
    for run in range(args.runs):
        with tempfile.NamedTemporaryFile(suffix=".json") as report:
            subprocess.run([args.bench, "--benchmark_filter=^(" + names + ")(/|$)",
                            "--benchmark_repetitions=%d" % args.repetitions,
                            "--benchmark_enable_random_interleaving=true",
                            "--benchmark_report_aggregates_only=true",
                            "--benchmark_out=" + report.name, "--benchmark_out_format=json"] + extra,
                           check=True, stdout=subprocess.DEVNULL)
            times = medians(report.name)
        for label, ours, theirs in PAIRS:
            if ours in times and theirs in times:
                ratios[label].append(times[ours] / times[theirs])
                print("run %d  %-*s %7.2f / %7.2f ms = %.3f" % (run + 1, width, label, times[ours], times[theirs],
                                                               ratios[label][-1]), flush=True)
    print()
    print("%-*s %7s %7s %7s" % (width + 6, "ratio (ours / system)", "min", "median", "max"))
    for label, values in ratios.items():
        if values:
            print("%-*s %7.3f %7.3f %7.3f" % (width + 6, label, min(values), statistics.median(values), max(values)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
