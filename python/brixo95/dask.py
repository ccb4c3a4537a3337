"""calculate_batch over a Dask DataFrame, partition by partition.

    import dask.dataframe as dd
    import brixo95, brixo95.dask
    settings = brixo95.read_settings("Stamm.dat")
    cases = dd.read_csv("cases-*.csv")                 # tax_class, gross_wage, ... columns
    results = brixo95.dask.calculate(cases, settings)  # lazy, like any Dask frame
    results.to_parquet("results/")

Each partition is computed where it lies (on the workers of Dask's distributed scheduler,
or by any other scheduler) by calculate_batch. Needs Dask's DataFrame (Debian's
python3-dask, with python3-distributed for a cluster); `import brixo95` does not.
"""
from __future__ import annotations

from typing import Any

import dask.dataframe
import numpy
import pandas

from . import Settings, SettingsLike, calculate_batch

__all__ = ["calculate"]


def _partition(part: pandas.DataFrame, settings: Settings, options: dict[str, Any]) -> pandas.DataFrame:
    """A partition's columns, then the result columns of calculate_batch on it."""
    result = calculate_batch(settings, part, **options)
    # The amounts as they are, the error list as objects (None or a text) even when empty.
    columns = {name: pandas.Series(values, index=part.index, dtype=object) if isinstance(values, list)
               else pandas.Series(numpy.frombuffer(values, dtype=numpy.int64), index=part.index)
               for name, values in result.items()}
    return pandas.concat([part, pandas.DataFrame(columns, index=part.index)], axis=1)


def calculate(frame: dask.dataframe.DataFrame, settings: SettingsLike, **options: Any) -> dask.dataframe.DataFrame:
    """calculate_batch(settings, partition, **options) on each partition of a Dask DataFrame.

    The frame's columns are the inputs of a case, as calculate_batch takes them. Returns a
    Dask DataFrame of the frame's columns, then the result columns as calculate_batch gives
    them: each amount in whole pfennigs (int64), found_gross and trials, and with
    errors="return" the error column (None or the refusal). Nothing is computed until the
    result is: its columns and types are known from the frame's own (a column the batch
    refuses whole, such as one of dates, raises ValueError here already). With
    errors="raise" a refused case raises ValueError when computed, naming the case by its
    index within its partition.
    """
    if not isinstance(frame, dask.dataframe.DataFrame):
        raise TypeError(f"frame must be a dask.dataframe.DataFrame, not {type(frame).__name__}")
    record = Settings(settings)  # checked once here; a Settings travels to the workers
    meta = _partition(frame._meta, record, options)
    return frame.map_partitions(_partition, record, options, meta=meta)
