#!/usr/bin/env python3
"""Cases per second of brixo95.calculate_batch on one core.

    PYTHONPATH=build/python python3 python/bench/bench_batch.py data/Stamm.dat [cases]

Gross-to-net monthly cases with varied wages and tax classes, given as columns of
array('d') and as columns of lists; the best of five runs each.
"""
import sys
import time
from array import array

import brixo95


def best_rate(call, count, runs=5):
    best = float("inf")
    for _ in range(runs):
        start = time.perf_counter()
        call()
        best = min(best, time.perf_counter() - start)
    return count / best


def main():
    settings = brixo95.read_settings(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
    wages = [round(500 + (i * 37.17) % 9500, 2) for i in range(count)]
    classes = [1 + i % 6 for i in range(count)]
    children = [(i % 5) / 2 for i in range(count)]
    lists = {"gross_wage": wages, "tax_class": classes, "child_allowances": children}
    doubles = {name: array("d", values) for name, values in lists.items()}
    for label, columns in (("array('d') columns", doubles), ("list columns", lists)):
        for call in (brixo95.calculate_batch, brixo95.calculate_batch_raw):
            rate = best_rate(lambda: call(settings, columns), count)
            print(f"{call.__name__:20} {label:18} {rate:12,.0f} cases/s")


if __name__ == "__main__":
    main()
