#!/usr/bin/env python3
"""Mutation run over the rules outside the law: does every one-line change of a rule make a
test fail? The euro of an amount and of a found gross, the CSV dialect (delimiter, quotes,
line ends, byte order mark), the encodings, the workbook's number cells, the settings
reader's separators and blanks, the API's query parsing and the limits of tables, pages,
bodies and files.

Copies the tree (the files git knows) into a scratch folder and builds the program, the unit
tests and the Python module there once; then for each mutant changes one line in the copy,
rebuilds, runs the tests of the mutant's area (a filter of the unit tests and the pytest files
of the API and the module that test that area) and puts the line back. A mutant is killed when
the build or a test fails. The worktree's files are never touched.

  scripts/mutate-rules.py                  # every mutant
  scripts/mutate-rules.py --only E01 Q03   # some of them
  scripts/mutate-rules.py --list           # the list, nothing built
  scripts/mutate-rules.py --check          # is each mutant's line still found once? nothing built

Exit status 0 when every mutant that is not marked equivalent is killed, 1 otherwise, 2 when
the unmutated copy does not build or pass.
"""
import os
import re
import sys
from pathlib import Path

from mutation import arguments, copy_tree, list_mutants, run, run_mutants

AMOUNTS = "src/records/amounts.cpp"
CASE_ROWS = "src/records/case_rows.cpp"
CALC_ROWS = "src/records/calc_rows.cpp"
CALC_ROWS_H = "src/records/calc_rows.h"
CSV = "src/records/csv.cpp"
HEADER = "src/records/calc_header.cpp"
CALC = "src/records/calc_pipeline.cpp"
ENC = "src/records/text_encoding.cpp"
RECORDS = "src/records/records.cpp"
XLSX = "src/records/plugin/xlsx_libxlsxwriter.cpp"
XLSX_H = "src/records/xlsx_writer.h"
SETTINGS = "src/payroll/settings_file.cpp"
FIELDS_H = "src/payroll/setting_fields.h"
API = "src/web/api.cpp"
API_H = "src/web/api.h"
SERVER = "src/web/server.cpp"

# The tests of each area: a filter of the unit tests, pytest files of the API (run against the
# scratch build's brixo95 serve) and of the module.
AREAS = {
    "euro": ("Calc.*:Cases*:CalcSpreadsheet.*", ["tests/web/test_cases.py"], ["python/tests/test_cases.py"]),
    "dialect": ("Calc.*:CalcSpreadsheet.*:Cases*:CalcHeader.*:CalcPieces.*", ["tests/web/test_cases.py"], []),
    "encoding": ("CalcSpreadsheet.*:Cases*", [], []),
    "xlsx": ("CalcXlsx*", [], []),
    "settings": ("MasterDataFile*:Cases*", ["tests/web/test_cases.py"], ["python/tests/test_cases.py"]),
    "query": ("WebQuery*", ["tests/web/test_query.py"], []),
    "limits": ("CliLimits*:CalcXlsx*:CalcHeader*:Cases*", ["tests/web/test_query.py"], []),
}


def m(area, path, old, new, what, equivalent=None):
    return (area, path, old, new, what, equivalent)


MUTANTS = [
    # The euro: DM / 1.95583 half up to the cent, on the pfennig amount, for every amount and
    # the found gross.
    m("euro", AMOUNTS, "constexpr std::int64_t rate = 195583;", "constexpr std::int64_t rate = 195584;",
      "1.95584 DM to the euro"),
    m("euro", AMOUNTS, "(2 * std::llabs(pfennig) * 100000 + rate) / (2 * rate)",
      "(2 * std::llabs(pfennig) * 100000) / (2 * rate)", "euro cents cut, not rounded half up"),
    m("euro", AMOUNTS, "(2 * std::llabs(pfennig) * 100000 + rate) / (2 * rate)",
      "(2 * std::llabs(pfennig) * 100000 + rate + 1) / (2 * rate)",
      "rounded up from a hair below the half cent (755.41 DM is 386.234999 euro)"),
    m("euro", AMOUNTS, "return amount_of_pfennig(pfennig < 0 ? -cents : cents);",
      "return amount_of_pfennig(cents);", "a negative amount's euro without its sign"),
    m("euro", AMOUNTS, "return !amount.empty() && amount.front() == '-' ? -pf : pf;", "return pf;",
      "a negative amount read as positive"),
    m("euro", AMOUNTS, "out += static_cast<char>('0' + whole / 10 % 10);",
      "out += static_cast<char>('0' + whole / 10 % 9);", "the tenths of a cent figure wrong from 90 pfennig"),
    m("euro", AMOUNTS, "return pfennig < 0 ? \"-\" + out : out;", "return out;", "amounts written without a minus"),
    m("euro", CASE_ROWS, "        amount(kFoundGrossColumn);", "        out.push_back(kFoundGrossColumn);",
      "no found_gross_eur column"),
    m("euro", CALC_ROWS, "    if (euro_) records_.amount_text(out, euro_amount(sheet_amount(v)));",
      "    if (euro_) records_.amount(out, v / 1.95583);", "the euro of the raw amount, not of the shown one"),
    m("euro", CALC_ROWS, "        amount(out, searched, r.found_gross);", "        amount(out, searched, r.amounts[0]);",
      "the found gross written as the wage tax"),

    # The CSV dialect.
    m("dialect", CSV, "        if (c == '\"') quoted = !quoted;\n", "", "delimiters inside quotes counted"),
    m("dialect", CSV, "        if (c == '\\n' || c == '\\r') break;", "        if (c == '\\n') break;",
      "a CR does not end the header line"),
    m("dialect", CSV, "        if (c == '\\n' || c == '\\r') break;", "        if (c == '\\r') break;",
      "an LF does not end the header line"),
    m("dialect", CSV, "if (semicolon > comma && semicolon >= tab) return ';';",
      "if (semicolon >= comma && semicolon >= tab) return ';';", "a tie of ; and , taken as ;"),
    m("dialect", CSV, "if (semicolon > comma && semicolon >= tab) return ';';",
      "if (semicolon > comma && semicolon > tab) return ';';", "a tie of ; and tab taken as tab"),
    m("dialect", CSV, "if (tab > comma && tab > semicolon) return '\\t';",
      "if (tab >= comma && tab > semicolon) return '\\t';", "a tie of tab and , taken as tab"),
    m("dialect", CSV, "if (tab > comma && tab > semicolon) return '\\t';", "",
      "tabs never found"),
    m("dialect", CSV, "        data.remove_prefix(3);\n", "", "the byte order mark kept in the first name"),
    m("dialect", CSV, "        dialect_.encoding = Encoding::utf8;\n", "", "a byte order mark does not say UTF-8"),
    m("dialect", CSV, "    csv_set_space_func(parser_, [](unsigned char) { return 0; });\n", "",
      "blanks around fields dropped"),
    m("dialect", CSV, "for (char c : field) quote = quote || c == delimiter || c == '\"' || c == '\\r' || c == '\\n';",
      "for (char c : field) quote = quote || c == delimiter || c == '\"' || c == '\\n';", "a CR written unquoted"),
    m("dialect", CSV, "for (char c : field) quote = quote || c == delimiter || c == '\"' || c == '\\r' || c == '\\n';",
      "for (char c : field) quote = quote || c == delimiter || c == '\"' || c == '\\r';", "an LF written unquoted"),
    m("dialect", CSV, "for (char c : field) quote = quote || c == delimiter || c == '\"' || c == '\\r' || c == '\\n';",
      "for (char c : field) quote = quote || c == '\"' || c == '\\r' || c == '\\n';", "the delimiter written unquoted"),
    m("dialect", CSV, "        if (c == '\"') out += '\"';\n", "", "quotes not doubled"),
    m("dialect", CSV, "    bool quote = !field.empty() && (field.front() == ' ' || field.front() == '\\t' || field.back() == ' ' ||",
      "    bool quote = !field.empty() && (field.front() == '\\t' || field.back() == ' ' ||",
      "a leading blank written unquoted"),
    m("dialect", CSV, "field.back() == '\\t');", "false);", "a trailing tab written unquoted"),
    m("dialect", HEADER, "dialect.detect_delimiter = o.delimiter.empty() && !o.excel;",
      "dialect.detect_delimiter = o.delimiter.empty();", "--excel finds the delimiter instead of taking ;"),
    m("dialect", CALC, "                          : decimal_comma && found == ','  ? ';'",
      "                          : decimal_comma ? ';'", "--decimal-comma turns a tab into ;"),
    # The input cut into pieces after a row, the pieces' rows numbered in the whole input.
    m("dialect", CSV, "    while (quoted) {", "    while (false) {", "a piece cut at a quoted line break"),
    m("dialect", CSV, "for (; k + 8 <= text.size(); k += 8) n += top_bits(bytes_equal(word_at(text.data() + k), '\"'));",
      "for (; k + 8 <= text.size(); k += 8) n += top_bits(bytes_equal(word_at(text.data() + k), '\"')) > 0;",
      "two quotes within eight bytes counted as one"),
    m("dialect", CSV, "        if (seen + n > most) break;\n", "", "more rows in a piece than its bound"),
    m("dialect", CALC, "                throw e.after(rows_before_ - job.origin);", "                throw;",
      "a fault's row counted from its piece's start"),
    m("dialect", CALC, "        refused_.add(job.refused, rows_before_ + 1);", "        refused_.add(job.refused, 2);",
      "refused rows numbered from their piece's start"),

    # The encodings.
    m("encoding", ENC, "return e == Encoding::cp1252 ? \"CP1252\" : e == Encoding::cp437 ? \"IBM437\" : \"ISO-8859-1\";",
      "return e == Encoding::cp1252 ? \"CP1252\" : e == Encoding::cp437 ? \"IBM437\" : \"ISO-8859-15\";",
      "Latin-1 read as ISO-8859-15"),
    m("encoding", ENC, "return e == Encoding::cp1252 ? \"CP1252\" : e == Encoding::cp437 ? \"IBM437\" : \"ISO-8859-1\";",
      "return e == Encoding::cp1252 ? \"ISO-8859-15\" : e == Encoding::cp437 ? \"IBM437\" : \"ISO-8859-1\";",
      "Windows-1252 read as ISO-8859-15"),
    m("encoding", ENC, "return e == Encoding::cp1252 ? \"CP1252\" : e == Encoding::cp437 ? \"IBM437\" : \"ISO-8859-1\";",
      "return e == Encoding::cp1252 ? \"ISO-8859-1\" : e == Encoding::cp437 ? \"IBM437\" : \"ISO-8859-1\";",
      "Windows-1252 read as Latin-1"),
    m("encoding", ENC, "return name == \"cp1252\" ? Encoding::cp1252 : name == \"latin1\" ? Encoding::latin1 : Encoding::utf8;",
      "return name == \"cp1252\" ? Encoding::cp1252 : name == \"latin1\" ? Encoding::cp1252 : Encoding::utf8;",
      "--encoding latin1 taken as Windows-1252"),
    m("encoding", ENC, "std::snprintf(byte, sizeof byte, \"0x%02X\", static_cast<unsigned char>(text[at]));",
      "std::snprintf(byte, sizeof byte, \"0x%02X\", static_cast<unsigned char>(text[at > 0 ? at - 1 : at]));",
      "the refused byte named wrong"),
    m("encoding", HEADER, "dialect.encoding = encoding_named(o.excel && o.encoding == \"utf-8\" ? \"cp1252\" : o.encoding);",
      "dialect.encoding = encoding_named(o.encoding);", "--excel reads UTF-8"),
    m("encoding", CALC, "encoding_named(o.list.excel && o.list.encoding == \"utf-8\" ? \"cp1252\" : o.list.encoding)",
      "encoding_named(o.list.encoding)", "--excel writes UTF-8"),
    m("encoding", CALC, "    const Encoding output = style.format == Format::csv ?",
      "    const Encoding output = true ?", "JSON Lines in the input's encoding"),

    # The workbook's number cells.
    m("xlsx", RECORDS, "    std::from_chars(digits.data(), digits.data() + digits.size(), v);",
      "    v = static_cast<float>(std::strtod(std::string(digits).c_str(), nullptr));",
      "amounts as single-precision numbers"),
    m("xlsx", RECORDS, "        cells_.push_back({Cell::figure, {}, number_of(digits)});\n        return;\n    }\n    lead(out);\n    // Digits",
      "        cells_.push_back({Cell::figure, {}, value});\n        return;\n    }\n    lead(out);\n    // Digits",
      "the raw double in the cell, not the shown amount"),
    m("xlsx", XLSX, "format_set_num_format(b->amount, \"0.00\");", "format_set_num_format(b->amount, \"0.0\");",
      "amounts shown with one decimal"),
    m("xlsx", XLSX, "cell.kind == Cell::figure ? b.amount : nullptr);", "b.amount);",
      "the trial count as an amount"),
    m("xlsx", XLSX, "    CNumbers c;\n    std::string text;\n", "    std::string text;\n",
      "numbers written under the program's locale"),
    m("xlsx", RECORDS, "        cells_.push_back({Cell::whole, {}, static_cast<double>(value)});",
      "        cells_.push_back({Cell::figure, {}, static_cast<double>(value)});", "the trial count as an amount cell"),

    # The settings reader.
    m("settings", SETTINGS, "        while (!out.empty() && (out.back() == ' ' || out.back() == '\\t')) out.pop_back();\n", "",
      "an unquoted name keeps its trailing blanks"),
    m("settings", SETTINGS, "        while (!out.empty() && (out.back() == ' ' || out.back() == '\\t')) out.pop_back();",
      "        while (!out.empty() && (out.back() == ' ')) out.pop_back();", "an unquoted name keeps a trailing tab"),
    m("settings", SETTINGS, "        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\\t')) ++i_;\n        if (i_ >= s_.size()) return true;",
      "        while (i_ < s_.size() && (s_[i_] == ' ')) ++i_;\n        if (i_ >= s_.size()) return true;",
      "a tab before the comma makes the file damaged"),
    m("settings", SETTINGS, "        if (s_[i_] == ',') { ++i_; return true; }", "        if (s_[i_] == ';') { ++i_; return true; }",
      "; as the separator"),
    m("settings", SETTINGS, "        return s_[i_] == '\\r' || s_[i_] == '\\n';", "        return s_[i_] == '\\n';",
      "a CR alone does not end a line"),
    m("settings", SETTINGS, "        return s_[i_] == '\\r' || s_[i_] == '\\n';", "        return true;",
      "anything after a value taken as a separator"),
    m("settings", SETTINGS, "while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\\t' || s_[i_] == '\\r' || s_[i_] == '\\n'))",
      "while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\\r' || s_[i_] == '\\n'))", "a tab before a value not skipped"),
    m("settings", SETTINGS, "        while (i_ < s_.size() && s_[i_] != ',' && s_[i_] != '\\r' && s_[i_] != '\\n') {",
      "        while (i_ < s_.size() && s_[i_] != ',' && s_[i_] != '\\n') {", "a CR inside an unquoted name"),
    m("settings", SETTINGS, "            if (s_[i_] == '\"') return false;  // no name can hold a quote: it could not be saved\n", "",
      "a quote inside an unquoted name accepted"),
    m("settings", SETTINGS, "        while (i_ < s_.size() && s_[i_] != ',' && s_[i_] != ' ' && s_[i_] != '\\r' && s_[i_] != '\\n')",
      "        while (i_ < s_.size() && s_[i_] != ',' && s_[i_] != '\\r' && s_[i_] != '\\n')",
      "a blank inside a number read on"),
    m("settings", SETTINGS, "        if (s_.starts_with(\"\\xEF\\xBB\\xBF\")) i_ = 3;", "",
      "a byte order mark makes the file damaged"),
    m("settings", FIELDS_H, "inline constexpr std::size_t kMaxSettingText = 255;",
      "inline constexpr std::size_t kMaxSettingText = 254;", "names of 255 characters refused"),
    m("settings", FIELDS_H, "inline constexpr std::size_t kMaxSettingText = 255;",
      "inline constexpr std::size_t kMaxSettingText = 256;", "names of 256 characters taken"),
    m("settings", SETTINGS, "if (end - i_ > kMaxSettingText) return false;", "if (end - i_ >= kMaxSettingText) return false;",
      "a quoted name of 255 characters refused"),
    m("settings", SETTINGS, "if (i_ - start > kMaxSettingText) return false;", "",
      "an unquoted name of any length taken"),
    m("settings", SETTINGS, "if (t[k] == '-') plain += '-';", "", "a negative number read as positive"),
    m("settings", SETTINGS, "(t[k] == 'E' || t[k] == 'e' || t[k] == 'D' || t[k] == 'd')", "(t[k] == 'E' || t[k] == 'e')",
      "BASIC's D exponent refused"),
    m("settings", SETTINGS, "constexpr std::size_t kMaxFileBytes = 1 << 20;", "constexpr std::size_t kMaxFileBytes = 1 << 10;",
      "a settings file of blanks over 1 KiB refused"),

    # The API's query.
    m("query", API, "        if (s[i] == '+') {\n            out += ' ';", "        if (s[i] == '+') {\n            out += '+';",
      "+ kept, not a blank"),
    m("query", API, "} else if (s[i] == '%' && i + 2 < s.size() && hex_digit(s[i + 1]) >= 0 &&",
      "} else if (s[i] == '%' && i + 3 < s.size() && hex_digit(s[i + 1]) >= 0 &&", "%XX at the end not decoded"),
    m("query", API, "} else if (s[i] == '%' && i + 2 < s.size() && hex_digit(s[i + 1]) >= 0 &&",
      "} else if (s[i] == '%' && i + 1 < s.size() && hex_digit(s[i + 1]) >= 0 &&",
      "a % one digit from the end read past the value",
      "the byte after a name or a value in the request's target is always '=', '&', '#' or the blank "
      "before the HTTP version, never a hex digit, so the % stays as it is either way"),
    m("query", API, "    if (c >= 'a' && c <= 'f') return c - 'a' + 10;", "    if (c >= 'a' && c < 'f') return c - 'a' + 10;",
      "%xf not decoded"),
    m("query", API, "    if (c >= 'A' && c <= 'F') return c - 'A' + 10;", "", "upper-case hex digits not decoded"),
    m("query", API, "    if (c >= '0' && c <= '9') return c - '0';", "    if (c >= '0' && c < '9') return c - '0';",
      "%x9 not decoded"),
    m("query", API, "    rest = rest.substr(0, rest.find('#'));\n", "", "a #fragment read as part of the query"),
    m("query", API, "        if (!query_value(out, name)) out.emplace_back(std::move(name), std::move(value));",
      "        out.insert(out.begin(), {std::move(name), std::move(value)});", "the last of a repeated name wins"),
    m("query", API, "        std::string name = decoded(pair.substr(0, eq));", "        std::string name(pair.substr(0, eq));",
      "names not decoded"),
    m("query", API, "    if (!v || *v == \"0\" || v->empty()) return false;", "    if (!v || *v == \"0\") return false;",
      "an empty flag refused"),
    m("query", API, "    if (*v == \"1\") return true;", "    if (*v == \"1\" || *v == \"true\") return true;",
      "a flag of true taken"),
    m("query", SERVER, "t.format = query_value(query, \"format\").value_or(\"csv\");",
      "t.format = query_value(query, \"format\").value_or(\"jsonl\");", "a table without format in JSON Lines"),

    # Limits, each at its bound and one past it.
    m("limits", SERVER, "constexpr std::uint64_t kMostPdfPages = 2000;", "constexpr std::uint64_t kMostPdfPages = 1999;",
      "a table of 2000 pages refused"),
    m("limits", SERVER, "constexpr std::uint64_t kMostPdfPages = 2000;", "constexpr std::uint64_t kMostPdfPages = 2001;",
      "a table of 2001 pages taken"),
    m("limits", SERVER, "if ((records::table_row_count(args) + per_page - 1) / per_page > kMostPdfPages)",
      "if (records::table_row_count(args) / per_page > kMostPdfPages)", "the pages counted without the last part page"),
    m("limits", SERVER, "constexpr std::size_t kHeaderLimit = 16 * 1024;", "constexpr std::size_t kHeaderLimit = 8 * 1024;",
      "heads of 8 to 16 KiB refused"),
    m("limits", SERVER, "constexpr std::uint64_t kCsvBodyLimit = std::uint64_t{64} << 20;",
      "constexpr std::uint64_t kCsvBodyLimit = std::uint64_t{63} << 20;", "CSV bodies of 63 to 64 MiB refused"),
    m("limits", SERVER, "constexpr std::uint64_t kCsvBodyLimit = std::uint64_t{64} << 20;",
      "constexpr std::uint64_t kCsvBodyLimit = (std::uint64_t{64} << 20) + 1;", "a CSV body of 64 MiB and a byte taken"),
    m("limits", CALC_ROWS_H, "static constexpr std::size_t kListed = 5;", "static constexpr std::size_t kListed = 4;",
      "four refused rows listed"),
    m("limits", CALC_ROWS, "    if (count > first.size()) out += \"; ...\";", "    if (count >= first.size()) out += \"; ...\";",
      "dots after exactly five refused rows"),
    m("limits", XLSX_H, "inline constexpr std::size_t kXlsxMostColumns = 16384;",
      "inline constexpr std::size_t kXlsxMostColumns = 16383;", "a workbook of 16384 columns refused"),
    m("limits", XLSX_H, "inline constexpr std::size_t kXlsxMostColumns = 16384;",
      "inline constexpr std::size_t kXlsxMostColumns = 16385;", "a workbook of 16385 columns taken"),
    m("limits", XLSX_H, "inline constexpr std::size_t kXlsxMostRows = 1048576;",
      "inline constexpr std::size_t kXlsxMostRows = 1048575;", "a workbook of 1048576 rows refused"),
    m("limits", XLSX_H, "inline constexpr std::size_t kXlsxMostRows = 1048576;",
      "inline constexpr std::size_t kXlsxMostRows = 1048577;", "a workbook of 1048577 rows taken"),
]

# Ids by area: E euro, D dialect, N encodings, X workbook, S settings, Q query, L limits.
def numbered(mutants):
    letters = {"euro": "E", "dialect": "D", "encoding": "N", "xlsx": "X", "settings": "S", "query": "Q", "limits": "L"}
    count, out = {}, []
    for x in mutants:
        count[x[0]] = count.get(x[0], 0) + 1
        out.append((f"{letters[x[0]]}{count[x[0]]:02d}", *x))
    return out


MUTANTS = numbered(MUTANTS)

CMAKE_ARGS = ["-DBRIXO_BENCH=OFF", "-DCMAKE_BUILD_TYPE=Release"]
TARGETS = ["brixo_tests", "brixo95", "brixo95_python", "xlsx", "german_locale"]


def prepare(source, scratch, extra):
    copy_tree(source, scratch)
    r = run(["cmake", "-S", ".", "-B", "build", *CMAKE_ARGS, *extra], scratch)
    if r.returncode != 0:
        sys.exit("brixo95: the scratch build does not configure:\n" + r.stdout)


def failed_tests(out, pattern):
    failed = sorted(set(re.findall(pattern, out)))
    return ", ".join(failed[:3]) + (f" (+{len(failed) - 3})" if len(failed) > 3 else "")


def build_and_test(scratch, jobs, area=None):
    b = run(["cmake", "--build", "build", "--target", *TARGETS, f"-j{jobs}"], scratch)
    if b.returncode != 0:
        return "build", b.stdout[-400:]
    areas = [AREAS[area]] if area else AREAS.values()
    gtest = ":".join(sorted({a[0] for a in areas if a[0]}))
    # A tree from before a test file was written runs without it.
    web = sorted({f for a in areas for f in a[1] if (scratch / f).exists()})
    py = sorted({f for a in areas for f in a[2] if (scratch / f).exists()})
    env = dict(os.environ, BRIXO95=str(scratch / "build/brixo95"), BRIXO_DATA=str(scratch / "data"),
               PYTHONPATH=str(scratch / "build/python"), LOCPATH=str(scratch / "build/locale"))
    if gtest:
        t = run(["./build/brixo_tests", "--gtest_brief=1", f"--gtest_filter={gtest}"], scratch, timeout=900, env=env)
        if t.returncode != 0:
            return "test", failed_tests(t.stdout, r"\[  FAILED  \] (\S+)") or t.stdout[-400:]
    pytest = ["/usr/bin/python3", "-m", "pytest", "-q", "-x", "-p", "no:cacheprovider"]
    if web:
        t = run([*pytest, *web], scratch, timeout=900, env=env)
        if t.returncode != 0:
            return "test", failed_tests(t.stdout, r"FAILED (\S+)") or t.stdout[-400:]
    if py:
        t = run([*pytest, *(str(scratch / f) for f in py), "--stamm", str(scratch / "data/Stamm.dat"),
                 "--program", str(scratch / "build/brixo95")], scratch / "python/tests", timeout=900, env=env)
        if t.returncode != 0:
            return "test", failed_tests(t.stdout, r"FAILED (\S+)") or t.stdout[-400:]
    return None, ""


def located(source, path, old):
    """The file that holds a mutant's line: the one named, or, where a face's files were split
    or moved, the one file of the named file's folder (or of src/) that holds the line once."""
    named = source / path
    if named.exists() and named.read_text().count(old) == 1:
        return path
    for folder in (named.parent, source / "src"):
        if not folder.is_dir():
            continue
        found = [f for f in sorted(folder.rglob("*.[ch]*")) if f.is_file() and f.read_text(errors="replace").count(old) == 1]
        if len(found) == 1:
            return str(found[0].relative_to(source))
    return path


def main():
    ap = arguments(__doc__, "brixo95-mutate-rules")
    ap.add_argument("--check", action="store_true", help="say whether each mutant's line is found once")
    ap.add_argument("--cmake-arg", action="append", default=[], help="more arguments for cmake (a compiler cache)")
    args = ap.parse_args()

    source = Path(__file__).resolve().parent.parent
    # (id, path, old, new, what, equivalent, area): the area picks the tests.
    chosen = [(mid, located(source, path, old), old, new, what, eq, area)
              for mid, area, path, old, new, what, eq in MUTANTS if not args.only or mid in args.only]
    if args.check:
        stale = [mid for mid, path, old, *_ in chosen
                 if not (source / path).exists() or (source / path).read_text().count(old) != 1]
        for mid in stale:
            print(f"{mid} STALE: its line is not found exactly once")
        return 1 if stale else 0
    if args.list:
        return list_mutants(chosen)

    scratch = args.scratch.resolve()
    prepare(source, scratch, args.cmake_arg)
    return run_mutants(chosen, scratch, lambda copy, area=None: build_and_test(copy, args.jobs, area))


if __name__ == "__main__":
    sys.exit(main())
