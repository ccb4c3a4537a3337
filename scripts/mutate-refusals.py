#!/usr/bin/env python3
"""Mutation run over the rules outside the law: the refusal words, the input rules, the
pension contribution's rule and the field widths. Does every one-line change make a test
fail?

Copies the tree (the files git knows) into a scratch folder, builds the unit tests there
once, then for each mutant changes one line in the copy, rebuilds the unit tests, runs them
and puts the line back. A mutant is killed when the build or a test fails. Every string of
the table of refusal words is a mutant of its own (a letter added), besides the rules
listed below. The worktree's files are never touched.

  scripts/mutate-refusals.py                 # every mutant
  scripts/mutate-refusals.py --only W07 R03  # some of them
  scripts/mutate-refusals.py --list          # the list, nothing built

Exit status 0 when every mutant that is not marked equivalent is killed, 1 otherwise, 2 when
the unmutated copy does not build or pass.
"""
import re
import sys
from pathlib import Path

from mutation import arguments, copy_tree, list_mutants, rule, run, run_mutants

WORDS = "src/payroll/refusals.cpp"
SCHEMA_H = "src/payroll/schema.h"
SCHEMA = "src/payroll/schema.cpp"
INPUTS = "src/payroll/case_inputs.cpp"
HEADING = "src/netpay/sheet_heading.h"
TABLES = "src/tables/table_records.h"


RULES = [
    rule(WORDS, "if (std::isfinite(a.min) && std::isfinite(a.max)) return", "if (false) return",
         "a range without steps said as \"at most\" (the -1 contribution's old words)"),
    rule(WORDS, "if (a.step == 1 && a.min == 0 && a.max == 1)", "if (a.step == 1 && a.min == 0 && a.max == 2)",
         "\"0 or 1\" not said"),
    rule(WORDS, "if (a.step == 1) return", "if (a.step == 2) return", "whole steps said with \"in steps of\""),
    rule(WORDS, "        case EntryFault::two_points: return kOnePoint;\n        case EntryFault::misplaced_minus",
         "        case EntryFault::two_points: return kOneMinus;\n        case EntryFault::misplaced_minus",
         "the screens' fault first: two points said as a minus sign"),
    rule(WORDS, "case RefusalCode::too_long: return entry_german(r, kTooManyPlaces);",
         "case RefusalCode::too_long: return kTooManyPlaces;", "a long text's field fault not said first"),
    rule(WORDS, "case RefusalCode::not_a_number: return entry_german(r, kOnlyDigits);",
         "case RefusalCode::not_a_number: return kOnlyDigits;", "a text without digits: its field fault not said first"),
    rule(WORDS, "if (!number_characters_only(r.text)) return kOnlyDigits;", "",
         "a direction with letters said as the direction's rule"),
    rule(WORDS, "if (r.input == \"tax_class\") return", "if (r.input == \"tax_klasse\") return",
         "a missing tax class said as a missing value"),
    rule(WORDS, "c == '.' || c == ',' || c == '-' || c == ' '", "c == '.' || c == '-' || c == ' '",
         "a comma taken for no number character"),
    rule(WORDS, "    if (language == Language::german)\n        for (char& c : s)",
         "    if (false)\n        for (char& c : s)", "German numbers with a point"),
    rule(SCHEMA, "const EntryFault fault = numeric ? check_number_entry(text, limits.integer_places) : EntryFault::none;",
         "const EntryFault fault = check_number_entry(text, limits.integer_places);",
         "the field fault of a text with letters"),
    rule(SCHEMA, "if (static_cast<int>(text.size()) > limits.width) return refused(RefusalCode::too_long, limits.width);",
         "if (static_cast<int>(text.size()) > limits.width + 1) return refused(RefusalCode::too_long, limits.width);",
         "the field one character wider"),
    rule(SCHEMA_H, "{0, payroll::law::kDirektversicherungCap, 0}, {11, 7}};", "{-1, payroll::law::kDirektversicherungCap, 0}, {11, 7}};",
         "a contribution of -1 accepted"),
    rule(SCHEMA_H, "{0, payroll::law::kDirektversicherungCap, 0}, {11, 7}};", "{0, payroll::law::kDirektversicherungCap, 0}, {12, 7}};",
         "the contribution's field 12 wide"),
    rule(SCHEMA_H, "contribution <= gross_wage;", "contribution <= gross_wage + 0.01;",
         "a contribution a pfennig above the gross wage accepted"),
    rule(SCHEMA_H, "kDirectInsuranceLiable{\"direct_insurance_liable\", \"0 or 1\", {0, 1, 1}",
         "kDirectInsuranceLiable{\"direct_insurance_liable\", \"0 or 1\", {0, 2, 1}", "liability 2 accepted"),
    rule(SCHEMA_H, "inline constexpr EntryLimits kIncomeEntry{13, 9};", "inline constexpr EntryLimits kIncomeEntry{14, 9};",
         "the income field 14 wide"),
    rule(INPUTS, "{\"tax_class\", &C::tax_class, {0, 6, 1}, kDigit, kChoice},",
         "{\"tax_class\", &C::tax_class, {0, 7, 1}, kDigit, kChoice},", "tax class 7 accepted"),
    rule(INPUTS, "{\"child_allowances\", &C::child_allowances, {0, 12, 0.5}, {5, 2}, \"child allowances\"},",
         "{\"child_allowances\", &C::child_allowances, {0, 12, 0.25}, {5, 2}, \"child allowances\"},",
         "child allowances in quarters"),
    rule(INPUTS, "constexpr EntryLimits kAmount{11, 7};", "constexpr EntryLimits kAmount{11, 8};",
         "amounts with 8 places before the point"),
    rule(INPUTS, "constexpr Accepted kUpToLimit{-kAll, 20000000, 0};", "constexpr Accepted kUpToLimit{-kAll, 20000001, 0};",
         "wages up to 20000001"),
    rule(HEADING, "inline constexpr std::size_t kSheetHeadingLength = 47;",
         "inline constexpr std::size_t kSheetHeadingLength = 48;", "the heading 48 characters long"),
    rule(TABLES, "inline constexpr payroll::EntryLimits kTableAmountField{11, 7};",
         "inline constexpr payroll::EntryLimits kTableAmountField{11, 8};", "table bounds with 8 places"),
]


def word_mutants(source):
    """Each string of the words' table with a letter added: a one-line change of a message."""
    out = []
    for n, line in enumerate((source / WORDS).read_text().splitlines(keepends=True)):
        if line.startswith("#include") or "static_assert" in line:  # no output
            continue
        for m in re.finditer(r'"((?:[^"\\]|\\.)+)"', line):
            if len(m.group(1)) < 2 or line.count(m.group(0)) != 1:
                continue
            new = line[:m.end() - 1] + "X" + line[m.end() - 1:]
            out.append((WORDS, line, new, f"line {n + 1}: {m.group(1).strip()!r} + 'X'", None))
    return out


CMAKE_ARGS = ["-DBRIXO_BENCH=OFF", "-DCMAKE_BUILD_TYPE=Release"]


def build_and_test(scratch, jobs):
    b = run(["cmake", "--build", "build", "--target", "brixo_tests", "brixo95", f"-j{jobs}"], scratch, timeout=1800)
    if b.returncode != 0:
        return "build", b.stdout[-400:]
    # The suites of printing, PDF, memory, the terminal and the viewer: no refusal or rule
    # reaches them, and they take most of the time.
    t = run(["./build/brixo_tests", "--gtest_brief=1", "--gtest_filter=-" + ":".join(
        ["PdfOutput.*", "PdfPages.*", "CliCalcMemory*", "Port.*", "TerminalConsole.*", "Viewer.*", "FaultMatrix.*"])],
            scratch, timeout=600)
    if t.returncode != 0:
        failed = sorted(set(re.findall(r"\[  FAILED  \] (\S+)", t.stdout)))
        return "test", ", ".join(failed[:4]) + (f" (+{len(failed) - 4})" if len(failed) > 4 else "") or t.stdout[-400:]
    return None, ""


def main():
    ap = arguments(__doc__, "brixo95-mutate-refusals")
    ap.add_argument("--cmake-arg", action="append", default=[], help="more arguments for cmake (a compiler cache)")
    args = ap.parse_args()

    source = Path(__file__).resolve().parent.parent
    mutants = [(f"W{i + 1:02d}", *m) for i, m in enumerate(word_mutants(source))] + \
              [(f"R{i + 1:02d}", *m) for i, m in enumerate(RULES)]
    chosen = [m for m in mutants if not args.only or m[0] in args.only]
    if args.list:
        return list_mutants(chosen)
    scratch = args.scratch.resolve()
    copy_tree(source, scratch)
    r = run(["cmake", "-S", ".", "-B", "build", *CMAKE_ARGS, *args.cmake_arg], scratch)
    if r.returncode != 0:
        sys.exit("brixo95: the scratch build does not configure:\n" + r.stdout)
    return run_mutants(chosen, scratch, lambda copy: build_and_test(copy, args.jobs))


if __name__ == "__main__":
    sys.exit(main())
