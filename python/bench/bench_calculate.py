#!/usr/bin/env python3
"""brixo95.calculate() per call against calculate_batch() per case, in one run.

    PYTHONPATH=build/python python3 python/bench/bench_calculate.py data/Stamm.dat [cases]

What a call must do beyond the batch is build its ten Decimals, so the ratio printed is
calculate() per call over (calculate_batch() per case + ten Decimals built from the
sheet's texts), on the same gross-to-net cases; the best of nine runs each, taking turns. The goal is
at most 2. calculate() with the settings as a dict is shown beside it.
"""
import sys
import time
from decimal import Decimal

import brixo95


def best_of_rounds(calls, rounds=9):
    """The fastest run of each call, the calls taking turns, so that a machine busy with
    other work in one stretch weighs on all of them alike."""
    fastest = [float("inf")] * len(calls)
    for _ in range(rounds):
        for k, call in enumerate(calls):
            start = time.perf_counter()
            call()
            fastest[k] = min(fastest[k], time.perf_counter() - start)
    return fastest


def main():
    settings = brixo95.read_settings(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 20_000
    cases = [dict(tax_class=1 + i % 6, gross_wage=round(500 + (i * 37.17) % 9500, 2), child_allowances=(i % 5) / 2)
             for i in range(count)]
    columns = {name: [case[name] for case in cases] for name in cases[0]}
    as_dict = dict(settings)
    batch = brixo95.calculate_batch(settings, columns)
    names = [name for name in batch if name not in ("found_gross", "trials")]
    texts = [[f"{batch[name][i] / 100:.2f}" for name in names] for i in range(count)]

    per_call, per_call_dict, per_case, decimals = (t / count for t in best_of_rounds([
        lambda: [brixo95.calculate(settings, **case) for case in cases],
        lambda: [brixo95.calculate(as_dict, **case) for case in cases],
        lambda: brixo95.calculate_batch(settings, columns),
        lambda: [[Decimal(t) for t in row] for row in texts],
    ]))
    us = 1e6
    print(f"calculate() per call            {per_call * us:8.2f} us")
    print(f"calculate() per call, dict      {per_call_dict * us:8.2f} us")
    print(f"calculate_batch() per case      {per_case * us:8.2f} us")
    print(f"ten Decimals                    {decimals * us:8.2f} us")
    print(f"ratio calculate / (batch + ten Decimals) {per_call / (per_case + decimals):.2f} (goal <= 2)")


if __name__ == "__main__":
    main()
