// brixo95._core, the compiled part of the Python package brixo95: the 1995 payroll
// calculation for Python programs. Amounts leave it as decimal.Decimal rounded exactly as
// the printed result sheet rounds them (the same mask code), or as raw doubles from the
// calls whose names end in _raw. The package's __init__.py gives the calls their
// signatures and documentation.
#include <pybind11/pybind11.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <optional>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "payroll/settings_file.h"
#include "payroll/case_inputs.h"
#include "payroll/number_text.h"
#include "payroll/payroll.h"
#include "format/format.h"
#include "format/number_entry.h"

namespace py = pybind11;

namespace {

using payroll::MasterData;
using payroll::PayrollCase;

// ---- Input -------------------------------------------------------------------------

[[noreturn]] void refuse(const std::string& field, const std::string& why) {
    throw py::value_error(field + ": " + why);
}

// Any real number Python can give as a float (int, float, Decimal, Fraction, ...); bools
// and texts are refused.
double number_of(py::handle value, const std::string& field) {
    PyObject* o = value.ptr();
    if (PyFloat_CheckExact(o)) {
        const double v = PyFloat_AS_DOUBLE(o);
        if (!std::isfinite(v)) refuse(field, "must be a finite number");
        return v;
    }
    if (PyBool_Check(o) || PyUnicode_Check(o) || PyBytes_Check(o)) refuse(field, "must be a number");
    const double v = PyFloat_AsDouble(o);
    if (v == -1.0 && PyErr_Occurred()) {
        PyErr_Clear();
        refuse(field, "must be a number");
    }
    if (!std::isfinite(v)) refuse(field, "must be a finite number");
    return v;
}

std::string text_of(py::handle value) {
    std::string s = py::str(value);
    return s;
}

// ---- Settings ----------------------------------------------------------------------

// Code page 437 bytes of a fund name <-> Python text.
py::str cp437_text(const std::string& bytes) {
    return py::reinterpret_steal<py::str>(
        PyUnicode_Decode(bytes.data(), static_cast<Py_ssize_t>(bytes.size()), "cp437", "strict"));
}

// A private copy of a dict's items: code that runs while they are read (an item's
// __float__) cannot change or free what is being read.
py::list items_of(py::handle dict) {
    PyObject* items = PyDict_Items(dict.ptr());
    if (items == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::list>(items);
}

std::string cp437_bytes(py::handle text, const std::string& field) {
    if (!PyUnicode_Check(text.ptr())) refuse(field, "must be a text");
    PyObject* b = PyUnicode_AsEncodedString(text.ptr(), "cp437", "strict");
    if (b == nullptr) {
        PyErr_Clear();
        refuse(field, "has a character outside code page 437");
    }
    std::string s(PyBytes_AS_STRING(b), static_cast<std::size_t>(PyBytes_GET_SIZE(b)));
    Py_DECREF(b);
    return s;
}

struct SettingNumber {
    const char* name;
    double payroll::MasterData::*member;
    const char* field;  // the settings screen's field, for a refusal
};
constexpr std::array<SettingNumber, 8> kSettingNumbers{{
    {"care_rate", &payroll::MasterData::care_rate, "###.##"},
    {"church_tax_rate", &payroll::MasterData::church_tax_rate, "###.##"},
    {"flat_church_tax_rate", &payroll::MasterData::flat_church_tax_rate, "###.##"},
    {"chamber_rate", &payroll::MasterData::chamber_rate, "###.##"},
    {"chamber_threshold", &payroll::MasterData::chamber_threshold, "######.##"},
    {"chamber_max", &payroll::MasterData::chamber_max, "######.##"},
    {"printer_type", &payroll::MasterData::printer_type, "##"},
    {"monitor_type", &payroll::MasterData::monitor_type, "##"},
}};
constexpr std::size_t kFunds = 5;

py::dict settings_dict(const payroll::MasterData& m) {
    py::dict d;
    py::list names, rates;
    for (std::size_t f = 0; f < kFunds; ++f) {
        names.append(cp437_text(m.fund_name[f]));
        rates.append(m.fund_rate[f]);
    }
    d["fund_name"] = names;
    d["fund_rate"] = rates;
    for (const SettingNumber& n : kSettingNumbers) d[n.name] = m.*(n.member);
    return d;
}

// The five entries of a per-fund setting.
template <class F>
void each_fund(py::handle seq, const char* name, F&& take) {
    if (PyUnicode_Check(seq.ptr()) || PyBytes_Check(seq.ptr()) || !PySequence_Check(seq.ptr()))
        refuse(name, "must be a list of 5 entries");
    const py::tuple s = py::reinterpret_steal<py::tuple>(PySequence_Tuple(seq.ptr()));
    if (!s) throw py::error_already_set();
    if (s.size() != kFunds) refuse(name, "must be a list of 5 entries, not " + std::to_string(s.size()));
    for (std::size_t f = 0; f < kFunds; ++f) take(f, s[f], std::string(name) + "[" + std::to_string(f) + "]");
}

// One value of a record by its setting's name, to test it alone.
struct SettingSlot {
    std::string name;
    std::string* text = nullptr;
    double* number = nullptr;
    const char* field = nullptr;
};

std::vector<SettingSlot> setting_slots(payroll::MasterData& m) {
    std::vector<SettingSlot> slots;
    for (std::size_t f = 0; f < kFunds; ++f) {
        const std::string i = "[" + std::to_string(f) + "]";
        slots.push_back({"fund_name" + i, &m.fund_name[f], nullptr, nullptr});
        slots.push_back({"fund_rate" + i, nullptr, &m.fund_rate[f], "###.##"});
    }
    for (const SettingNumber& n : kSettingNumbers) slots.push_back({n.name, nullptr, &(m.*(n.member)), n.field});
    return slots;
}

// The record as Stamm.dat holds it: written and read back by the file's own code, so a
// dict is refused exactly where the same values in the file would make it damaged. The
// refused value is found by trying each one alone in an empty record.
payroll::MasterData as_in_file(payroll::MasterData m) {
    if (const std::optional<payroll::MasterData> back = brixo95::parse_settings(brixo95::settings_file_bytes(m))) return *back;
    const std::vector<SettingSlot> given = setting_slots(m);
    for (std::size_t k = 0; k < given.size(); ++k) {
        payroll::MasterData probe;
        const SettingSlot slot = setting_slots(probe)[k];
        if (slot.text) *slot.text = *given[k].text;
        else *slot.number = *given[k].number;
        if (brixo95::parse_settings(brixo95::settings_file_bytes(probe))) continue;
        if (slot.text) refuse(slot.name, "cannot be kept in Stamm.dat (at most 255 characters, no double quote)");
        refuse(slot.name, format::plain_number(*slot.number) + " does not fit the settings field " + slot.field);
    }
    throw py::value_error("settings: cannot be kept in Stamm.dat");
}

// A settings dict as read_settings returns it: every key, each value checked as the file's.
payroll::MasterData settings_from(py::handle settings) {
    if (!PyDict_Check(settings.ptr())) throw py::type_error("settings must be a dict, e.g. from read_settings()");
    payroll::MasterData m;
    std::array<bool, kSettingNumbers.size()> seen_number{};
    bool seen_names = false, seen_rates = false;
    for (py::handle item : items_of(settings)) {
        const py::handle key = PyTuple_GET_ITEM(item.ptr(), 0), value = PyTuple_GET_ITEM(item.ptr(), 1);
        const std::string k = text_of(key);
        if (k == "fund_name") {
            seen_names = true;
            each_fund(value, "fund_name", [&](std::size_t f, py::handle v, const std::string& field) {
                m.fund_name[f] = cp437_bytes(v, field);
            });
        } else if (k == "fund_rate") {
            seen_rates = true;
            each_fund(value, "fund_rate", [&](std::size_t f, py::handle v, const std::string& field) {
                m.fund_rate[f] = number_of(v, field);
            });
        } else {
            std::size_t n = 0;
            while (n < kSettingNumbers.size() && k != kSettingNumbers[n].name) ++n;
            if (n == kSettingNumbers.size() || !PyUnicode_Check(key.ptr())) refuse(k, "is not a setting");
            seen_number[n] = true;
            m.*(kSettingNumbers[n].member) = number_of(value, k);
        }
    }
    if (!seen_names) refuse("fund_name", "is missing from the settings");
    if (!seen_rates) refuse("fund_rate", "is missing from the settings");
    for (std::size_t n = 0; n < kSettingNumbers.size(); ++n)
        if (!seen_number[n]) refuse(kSettingNumbers[n].name, "is missing from the settings");
    return as_in_file(m);
}

// A settings record checked once, for many calls.
struct SettingsRecord {
    payroll::MasterData master;
};

// The settings a call was given: a record as it is, a dict checked on the spot.
class SettingsArg {
public:
    explicit SettingsArg(py::handle settings) {
        if (py::isinstance<SettingsRecord>(settings)) {
            master_ = &settings.cast<const SettingsRecord&>().master;
        } else {
            local_ = settings_from(settings);
            master_ = &local_;
        }
    }
    const payroll::MasterData& operator*() const { return *master_; }

private:
    payroll::MasterData local_;
    const payroll::MasterData* master_ = nullptr;
};

// The settings file, read as the program reads it at start-up. The path is anything
// os.fsencode takes (str, bytes, os.PathLike); one with a NUL byte is refused as open()
// refuses it.
payroll::MasterData read_settings_file(py::handle path) {
    const py::object encoded = py::module_::import("os").attr("fsencode")(path);
    const std::string p = py::reinterpret_borrow<py::bytes>(encoded);
    if (p.find('\0') != std::string::npos) throw py::value_error("embedded null byte");
    const py::str shown = py::reinterpret_steal<py::str>(PyUnicode_DecodeFSDefault(p.c_str()));
    const brixo95::SettingsFile read = brixo95::read_settings_file(p);
    if (read.missing) {
        PyErr_SetObject(PyExc_FileNotFoundError, py::make_tuple(ENOENT, "No such file or directory", path).ptr());
        throw py::error_already_set();
    }
    if (!read.record)
        throw py::value_error(std::string(shown) +
                              ": damaged settings file (not the 18 values the program reads: 5 fund names and "
                              "rates, then 8 numbers), or not a regular file");
    return *read.record;
}

// ---- A case ------------------------------------------------------------------------

using payroll::CaseInput;

const CaseInput& input_named(const std::string& name) {
    const CaseInput* in = payroll::find_case_input(name);
    if (in == nullptr) refuse(name, "is not an input of a payroll case");
    return *in;
}

// A value as the form's field takes it: no more places before the point than the field has.
double entered(const CaseInput& in, double v) {
    if (!format::fits_integer_places(v, in.entry.integer_places))
        refuse(in.name, format::plain_number(v) + " has more than " + std::to_string(in.entry.integer_places) +
                            " places before the point (a minus sign counts as one)");
    return v;
}

std::size_t index_of(const CaseInput& in) { return static_cast<std::size_t>(&in - payroll::case_inputs().data()); }

// The form's tests and adjustments over the given inputs; the first refused one raises.
void settle(payroll::PayrollCase& c, payroll::GivenInputs given) {
    const payroll::GivenInputs refused = payroll::settle_case_inputs(c, given);
    if (refused == 0) return;
    for (const CaseInput& in : payroll::case_inputs()) {
        if (!(refused & payroll::given_input(index_of(in)))) continue;
        refuse(in.name, payroll::general_text(c.*(in.member), 10) + " is not accepted (" + in.accepted.rule() + ")");
    }
}

payroll::Direction direction_of(bool net_to_gross) {
    return net_to_gross ? payroll::Direction::net_to_gross : payroll::Direction::gross_to_net;
}

bool net_to_gross_of(py::handle value) {
    if (PyUnicode_Check(value.ptr())) {
        const std::string s = text_of(value);
        if (s == "0" || s == "1") return s == "1";
    } else if (!PyBool_Check(value.ptr()) && PyNumber_Check(value.ptr())) {
        const double v = PyFloat_AsDouble(value.ptr());
        if (PyErr_Occurred()) PyErr_Clear();
        else if (v == 0 || v == 1) return v == 1;
    }
    refuse("direction", "must be 0 (gross to net) or 1 (net to gross)");
}

// A case from keyword arguments or a dict, starting from the values the program starts
// with; a missing taxable_wage takes gross_wage and a missing insurable_wage takes
// taxable_wage, as Enter on the untouched fields of the form does.
payroll::PayrollCase case_from(py::handle inputs) {
    if (!PyDict_Check(inputs.ptr())) throw py::type_error("the inputs of a case must be a dict");
    payroll::PayrollCase c;
    payroll::GivenInputs given = 0;
    for (py::handle item : items_of(inputs)) {
        const py::handle key = PyTuple_GET_ITEM(item.ptr(), 0), value = PyTuple_GET_ITEM(item.ptr(), 1);
        const std::string k = text_of(key);
        if (k == "direction") {
            c.direction = direction_of(net_to_gross_of(value));
            continue;
        }
        const CaseInput& in = input_named(k);
        c.*(in.member) = entered(in, number_of(value, k));
        given |= payroll::given_input(index_of(in));
    }
    settle(c, given);
    return c;
}

// ---- Results -----------------------------------------------------------------------

struct ResultField {
    const char* name;
    double payroll::PayrollCase::*member;
};
constexpr std::array<ResultField, 10> kResults{{
    {"wage_tax", &payroll::PayrollCase::wage_tax},
    {"solidarity_surcharge", &payroll::PayrollCase::solidarity_surcharge},
    {"church_tax", &payroll::PayrollCase::church_tax},
    {"health_contribution", &payroll::PayrollCase::health_contribution},
    {"pension_contribution", &payroll::PayrollCase::pension_contribution},
    {"unemployment_contribution", &payroll::PayrollCase::unemployment_contribution},
    {"care_contribution", &payroll::PayrollCase::care_contribution},
    {"chamber_contribution", &payroll::PayrollCase::chamber_contribution},
    {"net_wage", &payroll::PayrollCase::net_wage},
    {"payout", &payroll::PayrollCase::payout},
}};

// Runs the case as the form's last field does; a search that finds no gross wage is refused.
int calculate(payroll::PayrollCase& c, const payroll::MasterData& m) {
    const payroll::CalculationResult r = payroll::start_calculation(c, m);
    return r.end == payroll::CalculationEnd::no_match ? -r.trials : r.trials;
}

[[noreturn]] void refuse_no_match(const payroll::PayrollCase& c, int trials, const std::string& where = "") {
    refuse(where + "gross_wage", "no gross wage gives the net wage " + format::sheet_amount(c.wanted_net) +
                                     " (the search gave up after " + std::to_string(trials) + " trials)");
}

// The sheet's amount in whole pfennigs, from the same text; false when it does not fit
// 64 bits.
bool sheet_pfennigs(double v, std::int64_t& out) {
    if (!(std::fabs(v) < 9e16)) return false;
    std::uint64_t quick = 0;
    if (format::quick_units(v, 2, quick)) {
        out = v < 0 ? -static_cast<std::int64_t>(quick) : static_cast<std::int64_t>(quick);
        return true;
    }
    thread_local std::string text;
    text.clear();
    format::append_mask(text, v, 13, 2);
    std::int64_t units = 0;
    bool negative = false;
    for (char ch : text) {
        if (ch >= '0' && ch <= '9') units = units * 10 + (ch - '0');
        negative |= ch == '-';
    }
    out = negative ? -units : units;
    return true;
}

py::object decimal_type() {
    static py::object type = py::module_::import("decimal").attr("Decimal");
    return type;
}

template <class Amount>
py::dict result_dict(const payroll::PayrollCase& c, int trials, Amount&& amount) {
    py::dict d;
    for (const ResultField& r : kResults) d[r.name] = amount(c.*(r.member));
    if (c.direction == payroll::Direction::net_to_gross) {
        d["found_gross"] = amount(c.found_gross);
        d["trials"] = trials;
    }
    return d;
}

py::dict calculate_one(py::handle settings, py::handle inputs, bool raw) {
    const SettingsArg m(settings);
    payroll::PayrollCase c = case_from(inputs);
    const int trials = calculate(c, *m);
    if (trials < 0) refuse_no_match(c, -trials);
    if (raw) return result_dict(c, trials, [](double v) { return py::float_(v); });
    const py::object decimal = decimal_type();
    return result_dict(c, trials, [&](double v) { return decimal(format::sheet_amount(v)); });
}

// ---- Many cases ----------------------------------------------------------------------

// One input column, taken over whole before any case is read: a buffer of doubles is
// copied, anything else becomes a tuple of its items. Nothing the caller does to the
// column while the batch runs (another thread, an item's __float__) can reach it then.
struct Column {
    const CaseInput* input = nullptr;  // nullptr: the direction
    std::string name;
    bool buffer = false;
    std::vector<double> doubles;  // a buffer's values
    py::object items;             // or a tuple of the sequence's items
    std::size_t size = 0;
};

Column column_of(const std::string& name, py::handle values) {
    Column col;
    col.name = name;
    if (name != "direction") col.input = &input_named(name);
    if (PyObject_CheckBuffer(values.ptr()) && !PyBytes_Check(values.ptr())) {
        const py::buffer_info info = py::reinterpret_borrow<py::buffer>(values).request();
        if (info.format == "d" && info.ndim == 1 && info.strides[0] == sizeof(double)) {
            const double* first = static_cast<const double*>(info.ptr);
            col.buffer = true;
            col.doubles.assign(first, first + info.shape[0]);
            col.size = col.doubles.size();
            return col;
        }
    }
    if (PyUnicode_Check(values.ptr()) || !PySequence_Check(values.ptr()))
        refuse(name, "must be a list (or a buffer of doubles) of one value per case");
    col.items = py::reinterpret_steal<py::object>(PySequence_Tuple(values.ptr()));
    if (!col.items) throw py::error_already_set();
    col.size = static_cast<std::size_t>(PyTuple_GET_SIZE(col.items.ptr()));
    return col;
}

std::string case_prefix(std::size_t i) { return "case " + std::to_string(i) + ": "; }

// Python's ValueError with the case's number in front of the field.
template <class F>
void for_case(std::size_t i, F&& f) {
    try {
        f();
    } catch (py::value_error& e) {
        throw py::value_error(case_prefix(i) + e.what());
    }
}

// The cases of a batch, given as a dict of columns or a list of dicts, one at a time.
class BatchCases {
public:
    explicit BatchCases(py::handle cases) {
        if (PyDict_Check(cases.ptr())) {
            for (py::handle item : items_of(cases))
                cols_.push_back(column_of(text_of(PyTuple_GET_ITEM(item.ptr(), 0)), PyTuple_GET_ITEM(item.ptr(), 1)));
            size_ = cols_.empty() ? 0 : cols_.front().size;
            for (const Column& col : cols_) {
                if (col.size != size_)
                    refuse(col.name, "has " + std::to_string(col.size) + " values, the first column " + std::to_string(size_));
                if (col.input) given_ |= payroll::given_input(index_of(*col.input));
            }
            return;
        }
        if (PyUnicode_Check(cases.ptr()) || !PySequence_Check(cases.ptr()))
            throw py::type_error("cases must be a dict of columns or a list of dicts");
        rows_ = py::reinterpret_steal<py::object>(PySequence_Tuple(cases.ptr()));
        if (!rows_) throw py::error_already_set();
        size_ = static_cast<std::size_t>(PyTuple_GET_SIZE(rows_.ptr()));
    }

    std::size_t size() const { return size_; }

    // Case i, checked and adjusted as calculate() does it. Needs the interpreter lock.
    void fill(payroll::PayrollCase& c, std::size_t i) const {
        for_case(i, [&] {
            if (rows_) {
                const py::handle row = PyTuple_GET_ITEM(rows_.ptr(), static_cast<Py_ssize_t>(i));
                if (!PyDict_Check(row.ptr())) throw py::type_error(case_prefix(i) + "each case must be a dict");
                c = case_from(row);
                return;
            }
            c = payroll::PayrollCase{};
            for (const Column& col : cols_) take(c, col, i);
            settle(c, given_);
        });
    }

private:
    static void take(payroll::PayrollCase& c, const Column& col, std::size_t i) {
        if (col.buffer) {
            const double v = col.doubles[i];
            if (col.input == nullptr) {
                if (v != 0 && v != 1) refuse("direction", "must be 0 (gross to net) or 1 (net to gross)");
                c.direction = direction_of(v == 1);
                return;
            }
            if (!std::isfinite(v)) refuse(col.name, "must be a finite number");
            c.*(col.input->member) = entered(*col.input, v);
            return;
        }
        const py::handle item = PyTuple_GET_ITEM(col.items.ptr(), static_cast<Py_ssize_t>(i));
        if (col.input == nullptr) c.direction = direction_of(net_to_gross_of(item));
        else c.*(col.input->member) = entered(*col.input, number_of(item, col.name));
    }

    std::vector<Column> cols_;
    py::object rows_;  // a tuple of the case dicts, or none for columns
    std::size_t size_ = 0;
    payroll::GivenInputs given_ = 0;
};

// A typed array of n zeros and where its items lie.
template <class T>
py::object zero_array(const char* code, std::size_t n, T*& items) {
    static py::object array = py::module_::import("array").attr("array");
    py::object a = array(code, py::bytes(std::string(n * sizeof(T), '\0')));
    items = static_cast<T*>(py::reinterpret_borrow<py::buffer>(a).request(true).ptr);
    return a;
}

// Columns of results: pfennigs as the sheet rounds them ("q") or raw doubles ("d"). The
// cases are read a chunk at a time with the interpreter lock and computed without it.
py::dict calculate_many(py::handle settings, py::handle cases_in, bool raw) {
    const SettingsArg settings_arg(settings);
    const payroll::MasterData& m = *settings_arg;
    const BatchCases cases(cases_in);
    const std::size_t n = cases.size();

    constexpr std::size_t kAmounts = kResults.size() + 1;  // and found_gross
    py::dict out;
    std::array<double*, kAmounts> doubles{};
    std::array<std::int64_t*, kAmounts> pfennigs{};
    for (std::size_t k = 0; k < kAmounts; ++k) {
        const char* name = k < kResults.size() ? kResults[k].name : "found_gross";
        out[name] = raw ? zero_array("d", n, doubles[k]) : zero_array("q", n, pfennigs[k]);
    }
    std::int64_t* trials = nullptr;
    out["trials"] = zero_array("q", n, trials);

    constexpr std::size_t kChunk = 4096;
    std::vector<payroll::PayrollCase> chunk(std::min(n, kChunk));
    for (std::size_t first = 0; first < n; first += kChunk) {
        const std::size_t count = std::min(kChunk, n - first);
        for (std::size_t j = 0; j < count; ++j) cases.fill(chunk[j], first + j);
        std::size_t failed = count, too_large = count, too_large_field = 0;
        int failed_trials = 0;
        {
            py::gil_scoped_release free;
            for (std::size_t j = 0; j < count && too_large == count; ++j) {
                payroll::PayrollCase& c = chunk[j];
                const std::size_t i = first + j;
                const int t = calculate(c, m);
                if (t < 0) {
                    failed = j;
                    failed_trials = -t;
                    break;
                }
                trials[i] = t;
                for (std::size_t k = 0; k < kAmounts; ++k) {
                    const double v = k < kResults.size() ? c.*(kResults[k].member) : c.found_gross;
                    if (raw) doubles[k][i] = v;
                    else if (!sheet_pfennigs(v, pfennigs[k][i])) too_large = j, too_large_field = k;
                }
            }
        }
        if (failed < count) refuse_no_match(chunk[failed], failed_trials, case_prefix(first + failed));
        if (too_large < count)
            refuse(case_prefix(first + too_large) +
                       (too_large_field < kResults.size() ? kResults[too_large_field].name : "found_gross"),
                   "too large for whole pfennigs in 64 bits (use calculate_batch_raw)");
    }
    return out;
}

}  // namespace

#ifndef BRIXO95_VERSION_TEXT
#error "the build gives the module the program's version"
#endif

PYBIND11_MODULE(_core, mod) {
    mod.attr("__version__") = BRIXO95_VERSION_TEXT;

    py::class_<SettingsRecord>(mod, "Settings")
        .def(py::init([](py::handle values) { return SettingsRecord{settings_from(values)}; }))
        .def("as_dict", [](const SettingsRecord& s) { return settings_dict(s.master); });

    mod.def("read_settings", [](py::handle path) { return SettingsRecord{read_settings_file(path)}; });
    mod.def("calculate", [](py::handle settings, py::handle inputs) { return calculate_one(settings, inputs, false); });
    mod.def("calculate_raw", [](py::handle settings, py::handle inputs) { return calculate_one(settings, inputs, true); });
    mod.def("calculate_batch", [](py::handle settings, py::handle cases) { return calculate_many(settings, cases, false); });
    mod.def("calculate_batch_raw",
            [](py::handle settings, py::handle cases) { return calculate_many(settings, cases, true); });
    mod.def("income_tax", [](py::handle income, bool splitting) {
        const double tax = payroll::tariff_tax(number_of(income, "income"), splitting ? 3 : 1).tax;
        return decimal_type()(format::plain_number(tax));
    });
}
