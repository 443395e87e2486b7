#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads PeerBench's JSON output and prints one Markdown row per operation and thread count:
Imbrica's and the peer's real time (the median when the run had repetitions) and peer / Imbrica.
One-thread rows show the CPU time's ratio too: on a loaded machine a single thread waits for a
core, which the real time counts and the CPU time does not. Several JSON files (runs of the
same program) are pooled: the median over every repetition of every run.

    build/bench/PeerBench --benchmark_format=json --benchmark_repetitions=5 > peer.json
    bench/peer/peer_table.py peer.json [more.json ...]
"""
import json
import re
import statistics
import sys

NAME = re.compile(r"^(Imbrica|Peer)/([^/]+)/([^/]+)/threads:(\d+)")
SCALE = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def times(report):
    found = {}
    for b in (b for r in report for b in r["benchmarks"]):
        m = NAME.match(b.get("run_name", b["name"]))
        if not m or b.get("error_occurred"):
            continue
        if b.get("run_type") == "aggregate":
            continue
        side, op, size, threads = m.groups()
        scale = SCALE[b.get("time_unit", "ns")]
        found.setdefault((op, size, int(threads), side), []).append(
            (b["real_time"] * scale, b["cpu_time"] * scale))
    return {key: (statistics.median(real for real, _ in values),
                  statistics.median(cpu for _, cpu in values))
            for key, values in found.items()}


def main():
    reports = []
    for name in sys.argv[1:]:
        with open(name) as f:
            reports.append(json.load(f))
    t = times(reports)
    ops = []
    for op, size, threads, _ in t:
        if (op, size, threads) not in ops:
            ops.append((op, size, threads))
    print("| operation | threads | Imbrica ms | peer ms | peer / Imbrica | CPU: Imbrica, peer, ratio |")
    print("|---|---|---|---|---|---|")
    for op, size, threads in ops:
        mine = t.get((op, size, threads, "Imbrica"))
        peer = t.get((op, size, threads, "Peer"))
        show = lambda v: f"{v:.2f}" if v is not None else "-"
        ratio = lambda a, b: f"{b / a:.2f}" if a and b else "-"
        real = [v[0] if v else None for v in (mine, peer)]
        row = f"| {op} {size} | {threads} | {show(real[0])} | {show(real[1])} | {ratio(*real)} |"
        if threads == 1 and mine and peer:
            row += f" {mine[1]:.2f}, {peer[1]:.2f}, {ratio(mine[1], peer[1])} |"
        else:
            row += " |"
        print(row)


if __name__ == "__main__":
    main()
