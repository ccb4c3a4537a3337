#!/usr/bin/env python3
"""brixo95.dask.calculate on a local cluster of 1 and of 4 worker processes, in one run.

    PYTHONPATH=build/python python3 python/bench/bench_dask.py data/Stamm.dat [rows]

The frame of bench_numpy.py (gross-to-net monthly cases, float64 and int64 columns) in 16 partitions, put on the workers
first, so that what is timed is the calculation where the data lies (persisted there, not
sent back); one thread a worker. The best of three runs each; the speed-up from 1 to 4
workers is printed (at most 4, less where fewer cores are free: run it under taskset to
see the cores it gets).
"""
import sys
import time

import dask.dataframe as dd
import distributed

import brixo95
import brixo95.dask
from bench_numpy import frame as cases


def best_time(client, frame, settings, runs=3):
    best = float("inf")
    for _ in range(runs):
        start = time.perf_counter()
        done = client.persist(brixo95.dask.calculate(frame, settings))
        distributed.wait(done)
        best = min(best, time.perf_counter() - start)
        del done
    return best


def main():
    settings = brixo95.read_settings(sys.argv[1])
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 4_000_000
    local = cases(rows)
    seconds = {}
    for workers in (1, 4):
        with distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                      dashboard_address=None) as cluster, distributed.Client(cluster) as client:
            frame = client.persist(dd.from_pandas(local, npartitions=16))
            distributed.wait(frame)
            seconds[workers] = best_time(client, frame, settings)
        print(f"{workers} worker{'s' if workers > 1 else ' '}  {seconds[workers]:7.3f} s  "
              f"{rows / seconds[workers]:12,.0f} rows/s")
    print(f"speed-up from 1 to 4 workers {seconds[1] / seconds[4]:.2f}")


if __name__ == "__main__":
    main()
