#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads PeerBench's JSON output and prints one Markdown row per operation and thread count:
Imbrica's and the peer's real time (the median when the run had repetitions) and peer / Imbrica.

    build/bench/PeerBench --benchmark_format=json --benchmark_repetitions=5 > peer.json
    bench/peer/peer_table.py peer.json
"""
import json
import re
import statistics
import sys

NAME = re.compile(r"^(Imbrica|Peer)/([^/]+)/([^/]+)/threads:(\d+)")
SCALE = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def times(report):
    found = {}
    for b in report["benchmarks"]:
        m = NAME.match(b.get("run_name", b["name"]))
        if not m or b.get("error_occurred"):
            continue
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        side, op, size, threads = m.groups()
        ms = b["real_time"] * SCALE[b.get("time_unit", "ns")]
        found.setdefault((op, size, int(threads), side), []).append(
            (b.get("run_type") == "aggregate", ms))
    result = {}
    for key, values in found.items():
        medians = [ms for is_median, ms in values if is_median]
        result[key] = medians[0] if medians else statistics.median(ms for _, ms in values)
    return result


def main():
    with open(sys.argv[1]) as f:
        report = json.load(f)
    t = times(report)
    ops = []
    for op, size, threads, _ in t:
        if (op, size, threads) not in ops:
            ops.append((op, size, threads))
    print("| operation | threads | Imbrica ms | peer ms | peer / Imbrica |")
    print("|---|---|---|---|---|")
    for op, size, threads in ops:
        mine = t.get((op, size, threads, "Imbrica"))
        peer = t.get((op, size, threads, "Peer"))
        ratio = f"{peer / mine:.2f}" if mine and peer else "-"
        show = lambda v: f"{v:.2f}" if v is not None else "-"
        print(f"| {op} {size} | {threads} | {show(mine)} | {show(peer)} | {ratio} |")


if __name__ == "__main__":
    main()
