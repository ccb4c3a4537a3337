#!/usr/bin/env python3
"""calculate_batch on a DataFrame against a numpy peer of the monthly gross-to-net path.

    PYTHONPATH=build/python python3 python/bench/bench_numpy.py build/brixo95 data/Stamm.dat [rows]

The frame has a float64 gross_wage, an int64 tax_class and a float64 child_allowances
column (monthly, general table, fund 1, every insurance, church tax). The peer computes
each step of the calculation over whole numpy arrays, operation by operation as the
program does in IEEE doubles, with the law's figures from `brixo95 law --format json`
and the rates of the Stamm.dat. Its pfennigs must equal calculate_batch's on every row
and `brixo95 calc`'s on a sample of the rows; then both are timed, the best of five
runs each taking turns, and the ratio peer / module is printed (the goal is at least 1.5).
Run it on one core (taskset -c 0) to compare like with like.
"""
import csv
import io
import json
import subprocess
import sys
import time

import numpy as np
import pandas as pd

import brixo95
from bench_calculate import best_of_rounds

RESULTS = ("wage_tax", "solidarity_surcharge", "church_tax", "health_contribution", "pension_contribution",
           "unemployment_contribution", "care_contribution", "chamber_contribution", "net_wage", "payout")


class Peer:
    """The monthly gross-to-net calculation over arrays."""

    def __init__(self, law, settings):
        self.k = law
        self.s = settings

    def INT(self, x):
        return np.floor(x)

    def pfennig_down(self, x):
        return self.INT(100 * x) / 100

    def pfennig_half_up(self, x):
        return self.INT(100 * (0.005 + x)) / 100

    def forty_percent(self, rate, amount):
        return self.INT(100 * (rate * amount + self.k["forty_percent_lift"])) / 100

    def stepped(self, amount):
        k = self.k
        offset, step, decimals = k["wage_step_top"], k["wage_step"], k["wage_step_decimals"]
        q = (amount - offset) / step
        q = self.INT(decimals * q) / decimals
        whole = self.INT(q)
        return np.where(q == whole, offset + step * q, offset + step * (whole + 1))

    def tariff(self, income, tc):
        k = self.k
        halved = (tc == 3) | (tc == 5) | (tc == 6)
        unstepped = (tc == 5) | (tc == 6)
        x = np.where(halved, income / k["splitting_factor"], income)
        s = np.where(unstepped, x, k["tariff_step"] * self.INT(x / k["tariff_step"]))
        tax = np.zeros_like(x)
        lower = (k["zero_zone_to"] < x) & (x < k["progressive_zone_from"])
        tax = np.where(lower, self.INT(k["lower_zone_rate"] * s) - k["lower_zone_deduction"], tax)
        y = (s - k["progressive_base"]) / k["progressive_scale"]
        p = self.INT(k["progressive_quadratic"] * y * k["progressive_decimals"]) / k["progressive_decimals"]
        progressive = (k["lower_zone_to"] < x) & (x < k["upper_zone_from"])
        tax = np.where(progressive, self.INT((p + k["progressive_linear"]) * y + k["progressive_constant"]), tax)
        tax = np.where(x >= k["upper_zone_from"], self.INT(k["upper_zone_rate"] * s) - k["upper_zone_deduction"], tax)
        tax = np.where(halved, k["splitting_factor"] * tax, tax)
        tax = np.where(tc == 0, 0.0, tax)
        return np.maximum(tax, 0.0)

    def vorsorgepauschale(self, w, tc):
        k = self.k
        c3 = tc == 3
        r = np.maximum(np.where(c3, k["vorwegabzug_class_iii"], k["vorwegabzug"]) - k["vorwegabzug_reduction"] * w, 0.0)
        g = k["vorsorge_rate"] * w
        x = np.maximum(g - r, 0.0)
        top = np.where(c3, k["grundhoechstbetrag_class_iii"], k["grundhoechstbetrag"])
        part1 = np.minimum(r, g)
        part2 = np.minimum(top, x)
        part3 = np.minimum(np.maximum(x - top, 0.0) / k["rest_divisor"],
                           np.where(c3, k["half_rest_cap_class_iii"], k["half_rest_cap"]))
        v = part1 + part2 + part3
        v = k["vorsorge_step"] * self.INT(v / k["vorsorge_step"])
        return np.where((tc == 5) | (tc == 6), 0.0, v)

    def yearly_tax(self, z, tc):
        k = self.k
        t = self.tariff(z, tc)
        v_vi = (tc == 5) | (tc == 6)
        if not v_vi.any():
            return t
        z54 = k["class_v_vi_step"] * self.INT(z / k["class_v_vi_step"])
        top = z54 > k["class_v_vi_cap"]
        t53 = np.where(top, self.INT(k["class_v_vi_top_rate"] * (z54 - k["class_v_vi_cap"])), 0.0)
        z54 = np.where(top, k["class_v_vi_cap"], z54)
        d = self.tariff(k["class_v_vi_upper_factor"] * z54, tc) - self.tariff(k["class_v_vi_lower_factor"] * z54, tc)
        m = self.INT(k["class_v_vi_minimum_rate"] * z54)
        return np.where(v_vi, t53 + np.where(m > d, m, d), t)

    def wage_tax(self, wage, tc, children):
        k = self.k
        w = k["months_per_year"] * ((k["period_wage_lift"] + wage) - 0.0)
        # Versorgungs-Freibetrag of no pension payments; no Altersentlastungsbetrag.
        f = self.forty_percent(k["pension_allowance_rate"], 0.0 * w)
        f = np.where(f > w, w, f)
        f = np.where(f > k["pension_allowance_cap"], k["pension_allowance_cap"], f)
        f = np.maximum(f, 0.0)
        w = self.stepped(w - f - 0.0)
        pausch = np.where(tc == 6, 0.0, k["arbeitnehmer_pauschbetrag"])
        sonder = np.where(tc == 3, k["sonderausgaben_pauschbetrag_class_iii"],
                          np.where((tc == 5) | (tc == 6), 0.0, k["sonderausgaben_pauschbetrag"]))
        haushalt = np.where(tc == 2, k["haushaltsfreibetrag"], 0.0)
        less = w - pausch - sonder - self.vorsorgepauschale(w, tc) - haushalt
        kinder = np.where(tc == 4, k["kinderfreibetrag_class_iv"] * children,
                          np.where((tc == 5) | (tc == 6), 0.0, k["kinderfreibetrag"] * children))
        z = np.maximum(less - kinder - np.where(tc == 6, k["class_vi_deduction"], 0.0), 0.0)
        t0 = self.yearly_tax(z, tc)
        # The low-tax relief (the wage has no age allowances: the second pass is t0 itself).
        c3 = tc == 3
        upper = np.where(c3, k["relief_upper_class_iii"], k["relief_upper"])
        r = np.maximum(k["relief_factor"] * (t0 - np.where(c3, k["relief_lower_class_iii"], k["relief_lower"])), 0.0)
        cap = np.where(t0 > r, r, t0)
        t0 = np.where((tc < 5) & (t0 < upper) & (t0 > cap), cap, t0)
        return self.pfennig_down(t0 / k["months_per_year"])

    def calculate(self, gross, tc, children):
        k, s = self.k, self.s
        tax = self.wage_tax(gross, tc, children)
        limit = np.where(tc == 3, k["surcharge_limit_month_class_iii"], k["surcharge_limit_month"])
        sol = np.where(tax > limit, k["surcharge_rate"] * tax, 0.0)
        phase = k["surcharge_phase_in_rate"] * np.maximum(tax - limit, 0.0)
        sol = self.pfennig_down(np.where(phase < sol, phase, sol))
        v_vi = (tc == 5) | (tc == 6)
        reduction = k["church_child_reduction_month"] * children
        reduction = np.where(tc == 4, reduction / k["church_child_reduction_class_iv_divisor"], reduction)
        reduction = np.where(v_vi, 0.0, self.pfennig_down(reduction))
        church = self.pfennig_down(s["church_tax_rate"] * (tax - reduction) * k["church_tax_percent"])
        church = np.maximum(church, 0.0)
        health_base = np.minimum(gross, k["health_ceiling_month"])
        pension_base = np.minimum(gross, k["pension_ceiling_month"])
        half, percent = k["employee_half"], k["insurance_percent"]
        health = self.pfennig_half_up(s["fund_rate"][0] * health_base / half * percent)
        pension = self.pfennig_half_up(k["pension_share"] * pension_base)
        unemployment = self.pfennig_half_up(k["unemployment_share"] * pension_base)
        care = self.pfennig_half_up(s["care_rate"] * health_base / half * percent)
        chamber_base = np.where(s["chamber_threshold"] > gross, 0.0, gross)
        chamber = k["chamber_pfennig"] * self.INT(100 * (s["chamber_rate"] * chamber_base * k["chamber_percent"]))
        chamber = np.where(chamber > s["chamber_max"], s["chamber_max"], chamber)
        net = gross - tax - sol - church - health - pension - unemployment - care - chamber
        payout = 0.0 + net
        amounts = (tax, sol, church, health, pension, unemployment, care, chamber, net, payout)
        return {name: self.sheet_pfennigs(v) for name, v in zip(RESULTS, amounts)}

    @staticmethod
    def sheet_pfennigs(v):
        """Whole pfennigs as the sheet rounds them: plain rounding, sure away from a tie."""
        scaled = np.abs(v) * 100
        whole = np.floor(scaled)
        frac = scaled - whole
        if not ((frac < 0.499) | (frac > 0.501)).all() or not (scaled < 1e11).all():
            raise ArithmeticError("an amount the peer cannot round as the sheet does")
        return (np.sign(v) * (whole + (frac > 0.5))).astype(np.int64)


def frame(rows):
    i = np.arange(rows)
    return pd.DataFrame({
        "gross_wage": np.round(500 + (i * 37.17) % 9500, 2),
        "tax_class": (1 + i % 6).astype(np.int64),
        "child_allowances": (i % 5) / 2,
    })


def calc_rows(program, stamm, cases):
    given = io.StringIO()
    cases.to_csv(given, index=False, lineterminator="\r\n")
    done = subprocess.run([program, "calc", "--stamm", stamm, "-"], input=given.getvalue(),
                          capture_output=True, text=True, check=True)
    return list(csv.DictReader(io.StringIO(done.stdout)))


def main():
    program, stamm = sys.argv[1], sys.argv[2]
    rows = int(sys.argv[3]) if len(sys.argv) > 3 else 1_000_000
    settings = brixo95.read_settings(stamm)
    law = {f["name"]: f["value"] for f in json.loads(
        subprocess.run([program, "law", "--format", "json"], capture_output=True, text=True, check=True).stdout)}
    peer = Peer(law, dict(settings))
    cases = frame(rows)

    def run_peer():
        return peer.calculate(cases["gross_wage"].to_numpy(), cases["tax_class"].to_numpy(),
                              cases["child_allowances"].to_numpy())

    ours, theirs = brixo95.calculate_batch(settings, cases), run_peer()
    for name in RESULTS:
        if not np.array_equal(np.asarray(ours[name]), theirs[name]):
            bad = np.flatnonzero(np.asarray(ours[name]) != theirs[name])[0]
            sys.exit(f"{name} differs at row {bad}: module {ours[name][bad]}, peer {theirs[name][bad]}")
    sample = cases.iloc[:: max(1, rows // 20_000)]
    for n, row in zip(sample.index, calc_rows(program, stamm, sample)):
        for name in RESULTS:
            if round(float(row[name]) * 100) != theirs[name][n]:
                sys.exit(f"{name} differs from calc at row {n}: calc {row[name]}, peer {theirs[name][n]}")
    print(f"{rows:,} rows: the peer equals calculate_batch on every row and calc on {len(sample):,}")

    module, numpy_peer = best_of_rounds([lambda: brixo95.calculate_batch(settings, cases), run_peer], rounds=5)
    print(f"calculate_batch  {module:8.3f} s  {rows / module:12,.0f} rows/s")
    print(f"numpy peer       {numpy_peer:8.3f} s  {rows / numpy_peer:12,.0f} rows/s")
    print(f"ratio peer / calculate_batch {numpy_peer / module:.2f} (goal >= 1.5)")


if __name__ == "__main__":
    main()
