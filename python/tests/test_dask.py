# The module on Dask: settings that pickle (they travel to the workers), brixo95.dask over
# a frame on a cluster of worker processes with exactly calc's figures, and brixo95 without
# Dask.
import csv
import io
import pickle
import subprocess
import sys

import pytest

import brixo95

RESULTS = ["wage_tax", "solidarity_surcharge", "church_tax", "health_contribution", "pension_contribution",
           "unemployment_contribution", "care_contribution", "chamber_contribution", "net_wage", "payout"]


@pytest.fixture(scope="module")
def settings(stamm):
    return brixo95.read_settings(stamm)


def test_settings_pickle_with_their_values(settings):
    changed = brixo95.Settings({**settings, "church_tax_rate": 8, "fund_name": ["A", "B", "C", "D", "Ä"]})
    for record in (settings, changed):
        back = pickle.loads(pickle.dumps(record))
        assert type(back) is brixo95.Settings and dict(back) == dict(record)
        assert brixo95.calculate(back, tax_class=1, gross_wage=4000) == \
            brixo95.calculate(record, tax_class=1, gross_wage=4000)
        assert pickle.loads(pickle.dumps(record._record)).as_dict() == dict(record)


def test_brixo95_imports_without_dask():
    blocked = "import sys; sys.modules['dask'] = None\n"
    done = subprocess.run([sys.executable, "-c", blocked + "import brixo95; print(brixo95.calculate_batch)"],
                          capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    done = subprocess.run([sys.executable, "-c", blocked + "import brixo95.dask"], capture_output=True, text=True)
    assert "ImportError" in done.stderr or "ModuleNotFoundError" in done.stderr


def generated_cases(pandas, numpy, rows):
    i = numpy.arange(rows)
    return pandas.DataFrame({
        "direction": (i % 97 == 0).astype(numpy.int64),
        "tax_class": (1 + i % 6).astype(numpy.int64),
        "gross_wage": numpy.round(300 + (i * 37.17) % 12000, 2),
        "child_allowances": (i % 7) / 2,
        "church_taxable": (i % 3 != 0).astype(numpy.int64),
        "fund_choice": i % 6,
    })


def calc_pfennigs(program, stamm, cases):
    """calc's amounts of the cases in whole pfennigs, and its found_gross ("" for gross to net)."""
    given = io.StringIO()
    cases.to_csv(given, index=False, lineterminator="\r\n")
    done = subprocess.run([program, "calc", "--stamm", stamm, "-"], input=given.getvalue(), capture_output=True,
                          text=True, check=True)
    rows = list(csv.DictReader(io.StringIO(done.stdout)))
    pfennigs = {name: [int(row[name].replace(".", "")) for row in rows] for name in RESULTS}
    pfennigs["found_gross"] = [int(row["found_gross"].replace(".", "") or 0) for row in rows]
    return pfennigs


@pytest.mark.filterwarnings("ignore::DeprecationWarning")  # tornado's, under distributed
def test_a_cluster_of_worker_processes_gives_calcs_figures(settings, program, stamm):
    distributed = pytest.importorskip("distributed")
    dd = pytest.importorskip("dask.dataframe")
    pandas = pytest.importorskip("pandas")
    numpy = pytest.importorskip("numpy")
    import brixo95.dask

    cases = generated_cases(pandas, numpy, 1_000_000)
    frame = dd.from_pandas(cases, npartitions=12)
    lazy = brixo95.dask.calculate(frame, settings)
    assert list(lazy.columns) == list(cases.columns) + RESULTS + ["found_gross", "trials"]
    refused = brixo95.dask.calculate(dd.from_pandas(cases.assign(tax_class=7), npartitions=2), settings)
    returned = brixo95.dask.calculate(dd.from_pandas(cases[:4].assign(tax_class=[1, 7, 1, 1]), npartitions=2),
                                      settings, errors="return")
    # One thread a worker: no two partitions share a process's interpreter.
    with distributed.LocalCluster(n_workers=3, threads_per_worker=1, processes=True, dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        done = client.compute(lazy).result()
        with pytest.raises(ValueError) as error:
            client.compute(refused).result()
        kept = client.compute(returned).result()
    assert str(error.value) == 'case 0: tax_class: "7" is not accepted (0 to 6)'
    assert kept["error"].tolist() == [None, 'tax_class: "7" is not accepted (0 to 6)', None, None]

    assert done[list(cases.columns)].equals(cases)
    expected = calc_pfennigs(program, stamm, cases)
    for name, values in expected.items():
        assert done[name].tolist() == values, name
