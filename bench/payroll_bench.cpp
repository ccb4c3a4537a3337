// Speed of the payroll calculation: one wage tax, one full pass, one printed table row
// (28 passes) and a whole monthly general wage tax table from 0 to 20000 DM.
#include <algorithm>
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "payroll/brixo95.h"
#include "payroll/payroll.h"
#include "payroll_test_master_data.h"

namespace {

// The 28 passes of one printed wage tax row: classes I, III, V, VI without children,
// then classes I to IV with 0.5 to 3 child allowances.
double table_row(payroll::PayrollCase& c, const payroll::MasterData& m) {
    double sum = 0;
    c.child_allowances = 0;
    for (double tax_class : {1.0, 3.0, 5.0, 6.0}) {
        c.tax_class = tax_class;
        payroll::calculate_case(c, m);
        sum += c.wage_tax;
    }
    for (double tax_class : {1.0, 2.0, 3.0, 4.0}) {
        c.tax_class = tax_class;
        for (double children = 0.5; children <= 3; children += 0.5) {
            c.child_allowances = children;
            payroll::calculate_case(c, m);
            sum += c.wage_tax;
        }
    }
    return sum;
}

void BM_PeriodWageTax(benchmark::State& state) {
    double wage = 4000;
    benchmark::DoNotOptimize(wage);
    for (auto _ : state) {
        benchmark::DoNotOptimize(payroll::period_wage_tax(wage, 1, 1, 1, 1, 0, 0, 0, 0));
    }
}
BENCHMARK(BM_PeriodWageTax);

void BM_CalculateCase(benchmark::State& state) {
    const payroll::MasterData m = payroll_test_master_data();
    payroll::PayrollCase c = monthly_class_i_case(4000);
    for (auto _ : state) {
        payroll::calculate_case(c, m);
        benchmark::DoNotOptimize(c.net_wage);
    }
}
BENCHMARK(BM_CalculateCase);

// The library's calls: typed inputs (checked as the form checks them, then one pass), and
// the texts by name in and out as calc reads and writes them.
void BM_CalculateTyped(benchmark::State& state) {
    const payroll::MasterData m = payroll_test_master_data();
    brixo95::Inputs in;
    in.tax_class = brixo95::TaxClass::I;
    in.gross_wage = 4000;
    for (auto _ : state) benchmark::DoNotOptimize(brixo95::calculate(in, m).net_wage);
}
BENCHMARK(BM_CalculateTyped);

void BM_CalculateNamed(benchmark::State& state) {
    const payroll::MasterData m = payroll_test_master_data();
    const std::map<std::string, std::string> in{{"tax_class", "1"}, {"gross_wage", "4000"}};
    for (auto _ : state) benchmark::DoNotOptimize(brixo95::calculate_named(m, in));
}
BENCHMARK(BM_CalculateNamed);

void BM_NetToGrossTyped(benchmark::State& state) {
    const payroll::MasterData m = payroll_test_master_data();
    brixo95::Inputs in;
    in.direction = brixo95::Direction::net_to_gross;
    in.tax_class = brixo95::TaxClass::I;
    in.gross_wage = 2000;
    for (auto _ : state) benchmark::DoNotOptimize(brixo95::calculate(in, m).found_gross);
}
BENCHMARK(BM_NetToGrossTyped);

void BM_WageTaxTableRow(benchmark::State& state) {
    const payroll::MasterData m = payroll_test_master_data();
    payroll::PayrollCase c = monthly_class_i_case(4000.65);
    c.wage_tax_only = true;
    for (auto _ : state) benchmark::DoNotOptimize(table_row(c, m));
}
BENCHMARK(BM_WageTaxTableRow);

// The same row by the row kernel, the shared work done once.
void BM_WageTaxRowKernel(benchmark::State& state) {
    payroll::WageTaxInputs in{4000.65, 0, 1, payroll::PayPeriod::month, 1};
    payroll::WageTaxRow row{};
    for (auto _ : state) {
        payroll::wage_tax_row(in, row);
        benchmark::DoNotOptimize(row.data());
        in.wage = in.wage < 20000 ? in.wage + 4.5 : 4.65;
    }
    state.counters["ns/value"] = benchmark::Counter(28.0 * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert) ;
}
BENCHMARK(BM_WageTaxRowKernel);

void BM_MonthlyGeneralTable(benchmark::State& state) {
    const payroll::MasterData m = payroll_test_master_data();
    constexpr double offset = 4.65, step = 4.5, from = 0, to = 20000;
    std::int64_t rows = 0;
    for (auto _ : state) {
        payroll::PayrollCase c = monthly_class_i_case(0);
        c.wage_tax_only = true;
        // First bracket bound at or above the from amount, as the printing finds it.
        double k = (from - offset) / step;
        k = std::floor(100000 * k) / 100000;
        c.taxable_wage = k == std::floor(k) ? offset + step * k : offset + step * (std::floor(k) + 1);
        for (;;) {
            benchmark::DoNotOptimize(table_row(c, m));
            ++rows;
            if (to <= c.taxable_wage) break;
            c.taxable_wage = c.taxable_wage + step;
        }
    }
    state.counters["rows"] = benchmark::Counter(static_cast<double>(rows) / state.iterations());
}
BENCHMARK(BM_MonthlyGeneralTable)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// 4,096 gross-to-net monthly cases as a DataFrame of the Python module's benchmark holds
// them: varied wages, every class, 0 to 2 child allowances.
std::vector<payroll::PayrollCase> varied_cases() {
    std::vector<payroll::PayrollCase> cases;
    for (int i = 0; i < 4096; ++i) {
        payroll::PayrollCase c = monthly_class_i_case(std::round(100 * (500 + std::fmod(i * 37.17, 9500))) / 100);
        c.tax_class = 1 + i % 6;
        c.child_allowances = (i % 5) / 2.0;
        cases.push_back(c);
    }
    return cases;
}

// One pass a case, a case after the other.
void BM_CasesOneByOne(benchmark::State& state) {
    const payroll::MasterData m = payroll_test_master_data();
    std::vector<payroll::PayrollCase> cases = varied_cases();
    for (auto _ : state) {
        for (payroll::PayrollCase& c : cases) payroll::calculate_case(c, m);
        benchmark::DoNotOptimize(cases.data());
    }
    state.counters["ns/case"] = benchmark::Counter(static_cast<double>(cases.size() * state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CasesOneByOne);

// The same cases in turns, as a batch computes them.
void BM_CasesInTurns(benchmark::State& state) {
    const payroll::MasterData m = payroll_test_master_data();
    std::vector<payroll::PayrollCase> cases = varied_cases();
    std::vector<payroll::PayrollCase*> each;
    for (payroll::PayrollCase& c : cases) each.push_back(&c);
    for (auto _ : state) {
        payroll::calculate_cases(each, m);
        benchmark::DoNotOptimize(cases.data());
    }
    state.counters["ns/case"] = benchmark::Counter(static_cast<double>(cases.size() * state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CasesInTurns);

}  // namespace
