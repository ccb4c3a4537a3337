// brixo95._core, the compiled part of the Python package brixo95: the 1995 payroll
// calculation for Python programs, read, checked and named through the core's schema, so
// that a value is taken or refused as `brixo95 calc` takes or refuses it, with the same
// words. Amounts leave it as decimal.Decimal rounded exactly as the printed result sheet
// rounds them, or as raw doubles from the calls whose names end in _raw. The package's
// __init__.py gives the calls their signatures and documentation.
#include <pybind11/pybind11.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include "netpay/result_sheet.h"
#include "netpay/sheet_heading.h"
#include "payroll/case_inputs.h"
#include "payroll/form_case.h"
#include "payroll/quick_masks.h"
#include "printer/pdf_conversion.h"
#include "printer/printer_codes.h"
#include "printer/printer_port.h"
#include "records/case_rows.h"
#include "tables/table_records.h"
#include "tables/wage_rows.h"

namespace py = pybind11;

namespace {

using brixo95::CaseReading;
using brixo95::Result;
using brixo95::Settings;

// A refusal's words with the control characters of the input they quote written as \xHH,
// as Python writes them: a NUL would end the ValueError's message (pybind11 hands Python a
// C string), an escape sequence would reach the user's terminal. C1 controls (U+0080 to
// U+009F) count as well.
std::string shown(std::string_view words) {
    std::string out;
    out.reserve(words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        unsigned code = static_cast<unsigned char>(words[i]);
        const bool c1 = code == 0xC2 && i + 1 < words.size() && (static_cast<unsigned char>(words[i + 1]) & 0xE0) == 0x80;
        if (c1) code = static_cast<unsigned char>(words[++i]);
        else if (code >= 0x20 && code != 0x7F) {
            out += words[i];
            continue;
        }
        constexpr char kHex[] = "0123456789abcdef";
        out += {'\\', 'x', kHex[code >> 4], kHex[code & 15]};
    }
    return out;
}

[[noreturn]] void refuse(const std::string& words) { throw py::value_error(shown(words)); }

[[noreturn]] void refuse(const std::string& field, const std::string& why) { refuse(field + ": " + why); }

// A refusal of the core in whole: its what() is a C string, which a NUL in the quoted
// input would end.
std::string words_of(const brixo95::InputError& e) { return e.field() + ": " + e.message(); }

// Each key and value of a dict, taken (with a reference of its own) before the first is
// looked at: code that runs while they are read (an item's __float__) cannot change or
// free what is being read. Taking them runs no Python code.
template <class F>
void each_item(py::handle dict, F&& take) {
    std::vector<std::pair<py::object, py::object>> items;
    items.reserve(static_cast<std::size_t>(PyDict_GET_SIZE(dict.ptr())));
    Py_ssize_t pos = 0;
    PyObject *key = nullptr, *value = nullptr;
    while (PyDict_Next(dict.ptr(), &pos, &key, &value))
        items.emplace_back(py::reinterpret_borrow<py::object>(key), py::reinterpret_borrow<py::object>(value));
    for (const auto& [k, v] : items) take(k, v);
}

std::string text_of(py::handle value) { return py::str(value); }

py::object decimal_type() {
    static py::object type = py::module_::import("decimal").attr("Decimal");
    return type;
}

// ---- Settings ----------------------------------------------------------------------

// A settings value: any real number Python can give as a float; bools and texts are refused.
double number_of(py::handle value, const std::string& field) {
    PyObject* o = value.ptr();
    if (PyBool_Check(o) || PyUnicode_Check(o) || PyBytes_Check(o)) refuse(field, "must be a number");
    const double v = PyFloat_AsDouble(o);
    if (v == -1.0 && PyErr_Occurred()) {
        PyErr_Clear();
        refuse(field, "must be a number");
    }
    if (!std::isfinite(v)) refuse(field, "must be a finite number");
    return v;
}

// Code page 437 bytes of a fund name <-> Python text.
py::str cp437_text(const std::string& bytes) {
    return py::reinterpret_steal<py::str>(
        PyUnicode_Decode(bytes.data(), static_cast<Py_ssize_t>(bytes.size()), "cp437", "strict"));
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

using brixo95::kFunds;
using brixo95::SettingField;
using brixo95::SettingValue;

py::object setting_object(const Settings& m, const SettingValue& v) {
    if (const std::string* text = brixo95::text_in(m, v)) return cp437_text(*text);
    return py::float_(*brixo95::number_in(m, v));
}

py::dict settings_dict(const Settings& m) {
    py::dict d;
    for (const SettingField& field : brixo95::setting_fields()) {
        if (!field.per_fund()) {
            d[field.name] = setting_object(m, {&field, 0});
            continue;
        }
        py::list values;
        for (std::size_t f = 0; f < kFunds; ++f) values.append(setting_object(m, {&field, f}));
        d[field.name] = values;
    }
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

// A value's name in a refusal: "care_rate", "fund_rate[2]".
std::string value_name(const SettingValue& v) {
    return v.field->per_fund() ? std::string(v.field->name) + "[" + std::to_string(v.fund) + "]" : v.field->name;
}

// The record as Stamm.dat holds it: written and read back by the file's own code, so a
// dict is refused exactly where the same values in the file would make it damaged. The
// refused value is found by trying each one alone in an empty record.
Settings as_in_file(Settings m) {
    if (const std::optional<Settings> back = brixo95::parse_settings(brixo95::settings_file_bytes(m))) return *back;
    for (const SettingValue& v : brixo95::kSettingValues) {
        Settings probe;
        if (const std::string* text = brixo95::text_in(m, v)) *brixo95::text_in(probe, v) = *text;
        else *brixo95::number_in(probe, v) = *brixo95::number_in(m, v);
        if (brixo95::parse_settings(brixo95::settings_file_bytes(probe))) continue;
        if (v.field->is_text()) refuse(value_name(v), "cannot be kept in Stamm.dat (at most 255 characters, no double quote)");
        refuse(value_name(v), brixo95::plain_number(*brixo95::number_in(m, v)) + " does not fit the settings field " +
                                  v.field->mask());
    }
    throw py::value_error("settings: cannot be kept in Stamm.dat");
}

// A settings dict as read_settings gives it: every key, each value checked as the file's.
Settings settings_from(py::handle settings) {
    if (!PyDict_Check(settings.ptr())) throw py::type_error("settings must be a dict, e.g. from read_settings()");
    Settings m;
    const std::span<const SettingField> fields = brixo95::setting_fields();
    std::vector<bool> seen(fields.size(), false);
    each_item(settings, [&](py::handle key, py::handle value) {
        const std::string k = text_of(key);
        const SettingField* field = brixo95::find_setting_field(k);
        // A per-fund setting is found by its key's text, any other only by a str key.
        if (!field || (!field->per_fund() && !PyUnicode_Check(key.ptr()))) refuse(k, "is not a setting");
        seen[static_cast<std::size_t>(field - fields.data())] = true;
        if (!field->per_fund()) {
            *brixo95::number_in(m, {field, 0}) = number_of(value, k);
            return;
        }
        each_fund(value, field->name, [&](std::size_t f, py::handle v, const std::string& name) {
            if (std::string* text = brixo95::text_in(m, {field, f})) *text = cp437_bytes(v, name);
            else *brixo95::number_in(m, {field, f}) = number_of(v, name);
        });
    });
    for (std::size_t n = 0; n < fields.size(); ++n)
        if (!seen[n]) refuse(fields[n].name, "is missing from the settings");
    return as_in_file(m);
}

// A settings record checked once, for many calls.
struct SettingsRecord {
    Settings settings;
};

// The settings a call was given: a record as it is, a dict checked on the spot.
class SettingsArg {
public:
    explicit SettingsArg(py::handle settings) {
        if (py::isinstance<SettingsRecord>(settings)) {
            settings_ = &settings.cast<const SettingsRecord&>().settings;
        } else {
            local_ = settings_from(settings);
            settings_ = &local_;
        }
    }
    const Settings& operator*() const { return *settings_; }

private:
    Settings local_;
    const Settings* settings_ = nullptr;
};

// The settings file, read as the program reads it at start-up. The path is anything
// os.fsencode takes (str, bytes, os.PathLike); one with a NUL byte is refused as open()
// refuses it, one that cannot be read raises the OSError of its errno.
Settings read_settings_file(py::handle path) {
    const py::object encoded = py::module_::import("os").attr("fsencode")(path);
    const std::string p = py::reinterpret_borrow<py::bytes>(encoded);
    if (p.find('\0') != std::string::npos) throw py::value_error("embedded null byte");
    const brixo95::SettingsFile read = brixo95::read_settings_file(p);
    if (read.read_error != 0 || read.missing) {
        errno = read.read_error != 0 ? read.read_error : ENOENT;
        PyErr_SetFromErrnoWithFilenameObject(PyExc_OSError, path.ptr());
        throw py::error_already_set();
    }
    if (!read.record) {
        const py::str shown = py::reinterpret_steal<py::str>(PyUnicode_DecodeFSDefault(p.c_str()));
        throw py::value_error(std::string(shown) +
                              ": damaged settings file (not the 18 values the program reads: 5 fund names and "
                              "rates, then 8 numbers), or not a regular file");
    }
    return *read.record;
}

// ---- Inputs ------------------------------------------------------------------------

// An input's value as the text calc would find in its cell: a text as it is, an int in
// its digits, a Decimal as str() writes it, a float (or another real number) in the
// shortest decimal form that reads back to it; None is an empty cell.
struct InputText {
    std::string text;
    bool number = false;  // came as a finite number, not as a text
};

InputText float_text(double v) { return {brixo95::entry_text(v), std::isfinite(v)}; }

// pandas' missing value pd.NA, which counts as None; nullptr while pandas is not loaded.
PyObject* pandas_na() {
    static PyObject* na = nullptr;  // kept for the life of the process, as pandas is
    if (na != nullptr) return na;
    PyObject* pandas = PyDict_GetItemString(PyImport_GetModuleDict(), "pandas");
    if (pandas == nullptr) return nullptr;
    na = PyObject_GetAttrString(pandas, "NA");
    if (na == nullptr) PyErr_Clear();
    return na;
}

// The numpy kind of a typed value or column (its dtype.kind), 0 for an untyped one.
char numpy_kind(py::handle o) {
    const py::object dtype = py::getattr(o, "dtype", py::none());
    const py::object kind = py::getattr(dtype, "kind", py::none());
    if (!PyUnicode_Check(kind.ptr()) || PyUnicode_GET_LENGTH(kind.ptr()) != 1) return 0;
    const Py_UCS4 k = PyUnicode_READ_CHAR(kind.ptr(), 0);
    return k < 128 ? static_cast<char>(k) : 0;
}

// Complex numbers, dates and times (numpy's kinds c, M, m) are no amounts, though numpy
// would give a float of them (the real part, the count of ticks).
bool not_real_kind(char kind) { return kind == 'c' || kind == 'M' || kind == 'm'; }

InputText input_text(py::handle value, const std::string& field) {
    PyObject* o = value.ptr();
    if (PyUnicode_Check(o)) {
        Py_ssize_t size = 0;
        const char* s = PyUnicode_AsUTF8AndSize(o, &size);
        if (s == nullptr) throw py::error_already_set();
        return {std::string(s, static_cast<std::size_t>(size)), false};
    }
    if (o == Py_None) return {};
    if (PyBool_Check(o)) refuse(field, "must be a number or its text, not " + text_of(value));
    if (PyFloat_Check(o)) return float_text(PyFloat_AS_DOUBLE(o));
    if (PyLong_Check(o)) return {text_of(value), true};
    if (PyObject_IsInstance(o, decimal_type().ptr()) == 1)
        return {text_of(value), value.attr("is_finite")().cast<bool>()};
    if (PyIndex_Check(o)) {
        const py::object whole = py::reinterpret_steal<py::object>(PyNumber_Index(o));
        if (!whole) throw py::error_already_set();
        return {text_of(whole), true};
    }
    if (o == pandas_na()) return {};
    if (PyComplex_Check(o) || not_real_kind(numpy_kind(value)))
        refuse(field, "must be a number or its text, not " + text_of(value));
    if (!PyBytes_Check(o) && PyNumber_Check(o)) {
        const double v = PyFloat_AsDouble(o);
        if (!(v == -1.0 && PyErr_Occurred())) return float_text(v);
        PyErr_Clear();
    }
    refuse(field, "must be a number or its text");
}

void check_input_name(const std::string& name) {
    if (!brixo95::is_input_name(name)) refuse(name, brixo95::words(brixo95::no_input_refusal(name), brixo95::Language::english));
}

struct NamedInput {
    std::string name;
    InputText value;
};

// The refusals of a reading as calc words them in its error column, one after the other.
// A number too long for its field is a number to round first.
std::string refusal(const CaseReading& reading, const std::vector<NamedInput>& given) {
    std::string out;
    std::vector<std::string_view> hinted;
    for (const brixo95::InputError& e : reading.errors) {
        records::add_refusal(out, e);
        const payroll::CaseInput* in = payroll::find_case_input(e.field());
        if (!in || std::find(hinted.begin(), hinted.end(), e.field()) != hinted.end()) continue;
        for (const NamedInput& g : given)
            if (g.name == e.field() && g.value.number && g.value.text.size() > static_cast<std::size_t>(in->entry.width)) {
                out += " (round the number to fit the field)";
                hinted.push_back(e.field());
            }
    }
    return out;
}

// The case read from named values as calc reads a row; false with the refusal in words.
// A number is read by its text as the form's field; a text as German writes it (german),
// else with the point as the decimal separator.
bool read_inputs(const std::vector<NamedInput>& given, CaseReading& reading, std::string& error, bool german = false) {
    using brixo95::NumberReading;
    const NumberReading texts = german ? NumberReading::german : NumberReading::point;
    std::vector<brixo95::NamedText> fields;
    fields.reserve(given.size());
    for (const NamedInput& g : given) fields.push_back({g.name, g.value.text, g.value.number ? NumberReading::form : texts});
    reading = brixo95::read_case(fields);
    if (reading.errors.empty()) return true;
    error = refusal(reading, given);
    return false;
}

std::vector<NamedInput> inputs_of_dict(py::handle inputs) {
    if (!PyDict_Check(inputs.ptr())) throw py::type_error("the inputs of a case must be a dict");
    std::vector<NamedInput> given;
    each_item(inputs, [&](py::handle key, py::handle value) {
        std::string name = text_of(key);
        check_input_name(name);
        InputText text = input_text(value, name);
        given.push_back({std::move(name), std::move(text)});
    });
    return given;
}

// ---- A case ------------------------------------------------------------------------

// The case computed as the form's last field computes it; false with the refusal when the
// search finds no gross wage.
bool compute(const CaseReading& reading, const Settings& settings, Result& out, std::string& error) {
    std::optional<brixo95::InputError> refused;
    if (records::compute_case(reading, settings, out, refused)) return true;
    error = refused->what();
    return false;
}

// False with the refusal where the case's search found no gross wage.
bool searched_out(const payroll::PayrollCase& c, const Result& r, std::string& error) {
    const std::optional<brixo95::InputError> refused = records::search_refusal(c, r);
    if (refused) error = refused->what();
    return !refused;
}

bool searched(const CaseReading& reading) { return reading.c.direction == brixo95::Direction::net_to_gross; }

template <class Amount>
py::dict result_dict(const Result& r, bool search, Amount&& amount, bool employer) {
    // The names made once, for every call: every result's, then the search's two.
    static const std::vector<py::str> names = [] {
        std::vector<py::str> out;
        for (const brixo95::ResultField& f : brixo95::result_fields(true)) out.emplace_back(f.name);
        out.emplace_back(brixo95::kFoundGrossName);
        out.emplace_back(brixo95::kTrialsName);
        return out;
    }();
    const std::size_t found = std::size(brixo95::kResultTable);
    const auto fields = brixo95::result_fields(employer);
    py::dict d;
    for (std::size_t k = 0; k < fields.size(); ++k) d[names[k]] = amount(r.*fields[k].member);
    if (search) {
        d[names[found]] = amount(r.found_gross);
        d[names[found + 1]] = r.trials;
    }
    return d;
}

py::object decimal_amount(double v) {
    static PyObject* const type = decimal_type().release().ptr();
    const std::string text = brixo95::sheet_amount(v);
    const py::object arg = py::reinterpret_steal<py::object>(
        PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
    PyObject* amount = arg ? PyObject_CallOneArg(type, arg.ptr()) : nullptr;
    if (amount == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(amount);
}

py::dict calculate_one(py::handle settings, py::handle inputs, bool raw, bool german, bool employer) {
    const SettingsArg s(settings);
    const std::vector<NamedInput> given = inputs_of_dict(inputs);
    CaseReading reading;
    std::string error;
    Result r;
    if (!read_inputs(given, reading, error, german) || !compute(reading, *s, r, error)) refuse(error);
    if (raw) return result_dict(r, searched(reading), [](double v) { return py::float_(v); }, employer);
    return result_dict(r, searched(reading), decimal_amount, employer);
}

// ---- The proof --------------------------------------------------------------------

// A double as the Decimal of the shortest text that reads back as it.
py::object exact_decimal(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return decimal_type()(std::string(buf, r.ptr));
}

py::object text_or_none(const std::string& s) { return s.empty() ? py::object(py::none()) : py::object(py::str(s)); }

py::dict explain_one(py::handle settings, py::handle inputs, bool german) {
    const SettingsArg s(settings);
    const std::vector<NamedInput> given = inputs_of_dict(inputs);
    CaseReading reading;
    std::string error;
    if (!read_inputs(given, reading, error, german)) refuse(error);
    const brixo95::CaseProof proof = brixo95::explain(reading, *s);
    if (proof.result.end == brixo95::End::no_match)
        refuse(std::string("gross_wage: ") + brixo95::no_match_message(reading.c.gross_wage, proof.result.trials));
    py::list steps;
    for (const brixo95::Step& step : proof.steps) {
        py::list operands;
        for (const brixo95::Operand& o : step.operands) {
            py::dict d;
            d["kind"] = brixo95::source_kind_name(o.kind);
            d["name"] = text_or_none(o.name);
            d["value"] = exact_decimal(o.value);
            operands.append(d);
        }
        py::dict source;
        source["kind"] = brixo95::source_kind_name(step.source_kind);
        source["name"] = text_or_none(step.source);
        source["text"] = brixo95::source_text(step);
        py::dict d;
        d["group"] = step.group;
        d["name"] = step.name;
        d["label"] = step.label;
        d["value"] = exact_decimal(step.value);
        d["shown"] = brixo95::shown_value(step);
        d["unit"] = step.amount ? py::object(py::str("DM")) : py::object(py::none());
        d["rule"] = brixo95::rule_text(step);
        d["note"] = text_or_none(step.note);
        d["source"] = source;
        d["operands"] = operands;
        steps.append(d);
    }
    py::dict out;
    out["result"] = result_dict(proof.result, searched(reading), decimal_amount, false);
    out["steps"] = steps;
    return out;
}

// ---- Many cases --------------------------------------------------------------------

// One input column, taken over whole before any case is read: a buffer of real numbers
// (doubles, floats, whole numbers of up to 64 bits, numpy's bools) is copied, anything
// else becomes a tuple of its items. Nothing the caller does to the column while the
// batch runs (another thread, an item's __float__) can reach it then. A typed column is
// read by its kind: booleans as 0 and 1, complex numbers, dates and times not at all
// (every case is refused with the column's refusal).
struct Column {
    std::string name;
    const payroll::CaseInput* input = nullptr;  // nullptr: the direction
    bool buffer = false;                        // doubles or wholes
    bool wholes = false;                        // whole numbers (and booleans) in `whole`
    bool booleans = false;
    std::string refusal;
    std::vector<double> doubles;       // a buffer's values
    std::vector<std::int64_t> whole;  // or its whole numbers
    py::object items;                  // or a tuple of the sequence's items
    std::size_t size = 0;

    // Case i's value as calc would find it in its cell: a double in its shortest text,
    // a whole number in its digits.
    InputText text(std::size_t i) const {
        if (!wholes) return float_text(doubles[i]);
        return {std::to_string(whole[i]), true};
    }
};

// A frame's column (anything with to_numpy) as its numpy array, unless that loses the
// column's kind (pandas' nullable boolean comes as objects): then as it is.
py::object column_values(py::handle values) {
    if (!py::hasattr(values, "to_numpy")) return py::reinterpret_borrow<py::object>(values);
    py::object array = values.attr("to_numpy")();
    const py::object dtype = py::getattr(values, "dtype", py::none());
    return dtype.is_none() || py::object(array.attr("dtype")).equal(dtype) ? array : py::reinterpret_borrow<py::object>(values);
}

// A one-dimensional buffer's items of type T, each as U.
template <class T, class U>
void copy_items(const py::buffer_info& info, std::vector<U>& out) {
    const char* at = static_cast<const char*>(info.ptr);
    out.resize(static_cast<std::size_t>(info.shape[0]));
    for (U& item : out) {
        T value;
        std::memcpy(&value, at, sizeof value);
        item = static_cast<U>(value);
        at += info.strides[0];
    }
}

// The buffer's items copied into the column by their format; false for a format that is
// none of these (unsigned 64 bits among them: they are read item by item).
bool take_buffer(const py::buffer_info& info, Column& col) {
    if (info.ndim != 1) return false;
    std::string_view format = info.format;
    if (!format.empty() && (format.front() == '@' || format.front() == '=' ||
                            (format.front() == '<' && std::endian::native == std::endian::little)))
        format.remove_prefix(1);
    if (format.size() != 1) return false;
    const auto take = [&]<class T>(T, std::size_t size) {
        if (info.itemsize != static_cast<py::ssize_t>(size)) return false;
        if constexpr (std::is_floating_point_v<T>) copy_items<T>(info, col.doubles);
        else copy_items<T>(info, col.whole);
        col.wholes = !std::is_floating_point_v<T>;
        return true;
    };
    switch (format.front()) {
        case 'd': return take(double{}, sizeof(double));
        case 'f': return take(float{}, sizeof(float));
        case '?': return take(bool{}, sizeof(bool));
        case 'b': return take(std::int8_t{}, 1);
        case 'B': return take(std::uint8_t{}, 1);
        case 'h': return take(std::int16_t{}, 2);
        case 'H': return take(std::uint16_t{}, 2);
        case 'i': return take(std::int32_t{}, 4);
        case 'I': return take(std::uint32_t{}, 4);
        case 'l': case 'q': return take(std::int64_t{}, 8);
        default: return false;
    }
}

Column column_of(std::string name, py::handle given) {
    Column col;
    col.name = std::move(name);
    col.input = payroll::find_case_input(col.name);
    const py::object values = column_values(given);
    const char kind = numpy_kind(values);
    if (not_real_kind(kind)) {
        col.refusal = col.name + ": must be a column of numbers or their texts, not " + text_of(values.attr("dtype"));
        col.size = py::len(values);
        return col;
    }
    col.booleans = kind == 'b';
    // A buffer of bools is typed only where numpy says so: array('b') holds small numbers.
    if (PyObject_CheckBuffer(values.ptr()) && !PyBytes_Check(values.ptr())) {
        const py::buffer_info info = py::reinterpret_borrow<py::buffer>(values).request(false);
        const bool bools = info.format == "?";
        if (bools == col.booleans && take_buffer(info, col)) {
            col.buffer = true;
            col.size = col.wholes ? col.whole.size() : col.doubles.size();
            return col;
        }
    }
    if (PyUnicode_Check(values.ptr()) || !PySequence_Check(values.ptr()))
        refuse(col.name, "must be a list (or a buffer of doubles) of one value per case");
    col.items = py::reinterpret_steal<py::object>(PySequence_Tuple(values.ptr()));
    if (!col.items) throw py::error_already_set();
    col.size = static_cast<std::size_t>(PyTuple_GET_SIZE(col.items.ptr()));
    return col;
}

// Whether the field takes a number with the shortest text that reads back to it (the
// text float_text gives) as it is, value and all, without writing the text: no
// minus zero, no more places before the point than the field has (a minus sign counts as
// one), and the shortest decimals within the field's width. Every case the form takes
// from a typed column passes by here; anything else (NaN, inf, -0, too long, too wide) is
// read from its text, which gives the refusal in words.
bool takes_as_typed(double v, const brixo95::EntryLimits& limits) {
    if (!(std::fabs(v) < 1e7) || (v == 0 && std::signbit(v))) return false;
    const double a = std::fabs(v);
    int places = v < 0 ? 2 : 1;  // the digits before the point ("0" below 1) and the sign
    for (double power = 10; power <= a; power *= 10) ++places;
    if (places > limits.integer_places || places > limits.width) return false;
    if (a == std::floor(a)) return true;
    // d places read back to a when the whole number m nearest to a * 10^d, divided by
    // 10^d, gives a: both are exact doubles (below 10^10), so the division is correctly
    // rounded as reading the text is, and a decimal that reads back to a lies within
    // 10^d * ulp(a) / 2 (below 10^-5) of a * 10^d, so it is m.
    double scale = 1;
    for (int d = 1; places + 1 + d <= limits.width; ++d) {
        scale *= 10;
        if (std::nearbyint(a * scale) / scale == a) return true;
    }
    return false;
}
std::string case_prefix(std::size_t i) { return "case " + std::to_string(i) + ": "; }

// The cases of a batch, given as a mapping of columns (a dict, a pandas DataFrame) or a
// list of dicts, one at a time.
class BatchCases {
public:
    BatchCases(py::handle cases, bool german) : german_(german) {
        const bool dict = PyDict_Check(cases.ptr());
        if (dict || py::hasattr(cases, "items")) {
            const auto add = [&](py::handle key, py::handle values) { add_column(text_of(key), values); };
            if (dict) each_item(cases, add);
            else for (const py::handle item : py::list(cases.attr("items")())) add(item[py::int_(0)], item[py::int_(1)]);
            size_ = cols_.empty() ? 0 : cols_.front().size;
            for (const Column& col : cols_)
                if (col.size != size_)
                    refuse(col.name, "has " + std::to_string(col.size) + " values, the first column " + std::to_string(size_));
            return;
        }
        if (PyUnicode_Check(cases.ptr()) || !PySequence_Check(cases.ptr()))
            throw py::type_error("cases must be a dict of columns or a list of dicts");
        rows_ = py::reinterpret_steal<py::object>(PySequence_Tuple(cases.ptr()));
        if (!rows_) throw py::error_already_set();
        typed_ = false;
        size_ = static_cast<std::size_t>(PyTuple_GET_SIZE(rows_.ptr()));
    }

    std::size_t size() const { return size_; }
    // The refusal of the columns that cannot be read, which every case carries; empty when none.
    const std::string& refusal() const { return refusal_; }

    // Case i read and checked as calculate() reads it, settled as a reading without
    // errors holds it; false with the refusal in words. Needs the interpreter lock.
    bool read(std::size_t i, payroll::PayrollCase& c, std::string& error) const {
        if (!refusal_.empty()) {
            error = refusal_;
            return false;
        }
        if (typed_ && read_typed(i, c)) return true;
        CaseReading reading;
        try {
            if (!read_inputs(inputs(i), reading, error, german_)) return false;
        } catch (py::value_error& e) {
            error = e.what();
            return false;
        }
        c = reading.c;
        return true;
    }

private:
    void add_column(std::string name, py::handle values) {
        check_input_name(name);
        for (const Column& col : cols_)
            if (col.name == name) refuse(name, "is given as two columns");
        cols_.push_back(column_of(std::move(name), values));
        if (const std::string& why = cols_.back().refusal; !why.empty()) refusal_ += (refusal_.empty() ? "" : "; ") + why;
        typed_ = typed_ && cols_.back().buffer;
    }

    // Case i read straight from the columns' buffers where every value is taken as it is
    // and the case needs none of the form's refusals: what read_case makes of the same
    // texts. False for anything else, which is then read from its texts.
    bool read_typed(std::size_t i, payroll::PayrollCase& c) const {
        static payroll::PayrollCase fresh{};  // copied: quicker than building it anew
        std::memcpy(static_cast<void*>(&c), &fresh, sizeof c);
        const std::span<const payroll::CaseInput> inputs = payroll::case_inputs();
        payroll::GivenInputs given = 0;
        for (const Column& col : cols_) {
            const double v = col.wholes ? static_cast<double>(col.whole[i]) : col.doubles[i];
            if (col.wholes && !(std::fabs(v) < 1e7)) return false;  // the double may not be the whole number
            if (!col.input) {  // the direction: "0" or "1"
                if (v == 1) c.direction = brixo95::Direction::net_to_gross;
                else if (v != 0 || std::signbit(v)) return false;
                continue;
            }
            if (!takes_as_typed(v, col.input->entry)) return false;
            c.*col.input->member = v;
            given |= payroll::given_input(static_cast<std::size_t>(col.input - inputs.data()));
        }
        static const payroll::GivenInputs required = [&] {
            payroll::GivenInputs bits = 0;
            for (const char* name : brixo95::kRequiredInputs)
                bits |= payroll::given_input(static_cast<std::size_t>(payroll::find_case_input(name) - inputs.data()));
            return bits;
        }();
        return (given & required) == required && payroll::settle_case_inputs(c, given) == 0;
    }

    std::vector<NamedInput> inputs(std::size_t i) const {
        if (rows_) {
            const py::handle row = PyTuple_GET_ITEM(rows_.ptr(), static_cast<Py_ssize_t>(i));
            if (!PyDict_Check(row.ptr())) throw py::type_error(case_prefix(i) + "each case must be a dict");
            return inputs_of_dict(row);
        }
        std::vector<NamedInput> given;
        given.reserve(cols_.size());
        for (const Column& col : cols_) {
            if (col.buffer) {
                given.push_back({col.name, col.text(i)});
                continue;
            }
            const py::handle item = PyTuple_GET_ITEM(col.items.ptr(), static_cast<Py_ssize_t>(i));
            given.push_back({col.name, col.booleans ? truth_text(item) : input_text(item, col.name)});
        }
        return given;
    }

    // A boolean of a typed column as 1 or 0; None or pd.NA where it is missing.
    static InputText truth_text(py::handle item) {
        if (item.is_none() || item.ptr() == pandas_na()) return {};
        const int truth = PyObject_IsTrue(item.ptr());
        if (truth < 0) throw py::error_already_set();
        return {truth ? "1" : "0", true};
    }

    std::vector<Column> cols_;
    bool typed_ = true;  // every column a buffer of numbers
    std::string refusal_;
    bool german_;
    py::object rows_;  // a tuple of the case dicts, or none for columns
    std::size_t size_ = 0;
};

// The sheet's amount in whole pfennigs, from the same text; false when it does not fit
// 64 bits.
bool sheet_pfennigs(double v, std::int64_t& out) {
    if (!(std::fabs(v) < 9e16)) return false;
    std::uint64_t quick = 0;
    if (brixo95::quick_units(v, 2, quick)) {
        out = v < 0 ? -static_cast<std::int64_t>(quick) : static_cast<std::int64_t>(quick);
        return true;
    }
    thread_local std::string text;
    text.clear();
    brixo95::append_mask(text, v, 13, 2);
    std::int64_t units = 0;
    bool negative = false;
    for (char ch : text) {
        if (ch >= '0' && ch <= '9') units = units * 10 + (ch - '0');
        negative |= ch == '-';
    }
    out = negative ? -units : units;
    return true;
}

// A typed array of n zeros and where its items lie.
template <class T>
py::object zero_array(const char* code, std::size_t n, T*& items) {
    static py::object array = py::module_::import("array").attr("array");
    py::object a = array(code, py::make_tuple(0)) * py::int_(n);  // written once, without a copy to make it from
    items = static_cast<T*>(py::reinterpret_borrow<py::buffer>(a).request(true).ptr);
    return a;
}

// The result columns of a batch: pfennigs as the sheet rounds them ("q") or raw doubles ("d").
class BatchResults {
public:
    BatchResults(std::size_t n, bool raw, bool with_errors, bool employer)
        : raw_(raw), fields_(brixo95::result_fields(employer)), amounts_(fields_.size() + 1) {
        const auto fields = fields_;
        for (std::size_t k = 0; k < amounts_; ++k) {
            const char* name = k < fields.size() ? fields[k].name : brixo95::kFoundGrossName;
            members_[k] = k < fields.size() ? fields[k].member : &Result::found_gross;
            out_[name] = raw ? zero_array("d", n, doubles_[k]) : zero_array("q", n, pfennigs_[k]);
        }
        out_[brixo95::kTrialsName] = zero_array("q", n, trials_);
        if (with_errors) {
            errors_ = py::list(static_cast<py::ssize_t>(n));
            for (std::size_t i = 0; i < n; ++i) (*errors_)[i] = py::none();
            out_["error"] = *errors_;
        }
    }

    // Case i's figures; false with the refusal when an amount does not fit whole pfennigs.
    // Runs without the interpreter lock.
    bool put(std::size_t i, const Result& r, std::string& error) {
        trials_[i] = r.trials;
        if (raw_) {
            for (std::size_t k = 0; k < amounts_; ++k) doubles_[k][i] = r.*members_[k];
            return true;
        }
        for (std::size_t k = 0; k < amounts_; ++k) {
            if (sheet_pfennigs(r.*members_[k], pfennigs_[k][i])) continue;
            for (std::size_t z = 0; z <= k; ++z) pfennigs_[z][i] = 0;
            trials_[i] = 0;
            const auto fields = fields_;
            error = std::string(k < fields.size() ? fields[k].name : brixo95::kFoundGrossName) +
                    ": too large for whole pfennigs in 64 bits (use calculate_batch_raw)";
            return false;
        }
        return true;
    }

    void refused(std::size_t i, const std::string& error) { (*errors_)[i] = py::str(shown(error)); }
    py::dict dict() const { return out_; }

private:
    // The amounts and found_gross; with the employer's, all of the results.
    static constexpr std::size_t kAmounts = std::size(brixo95::kResultTable) + 1;
    bool raw_;
    std::span<const brixo95::ResultField> fields_;
    std::size_t amounts_;
    py::dict out_;
    std::array<double Result::*, kAmounts> members_{};
    std::array<double*, kAmounts> doubles_{};
    std::array<std::int64_t*, kAmounts> pfennigs_{};
    std::int64_t* trials_ = nullptr;
    std::optional<py::list> errors_;
};

// The cases are read a chunk at a time with the interpreter lock and computed without it.
// A refused case raises ValueError naming it, or with errors kept is marked in the error
// column, its amounts 0.
py::dict calculate_many(py::handle settings, py::handle cases_in, bool raw, bool keep_errors, bool german,
                        bool employer) {
    const SettingsArg settings_arg(settings);
    const Settings& s = *settings_arg;
    const BatchCases cases(cases_in, german);
    if (!keep_errors && !cases.refusal().empty()) refuse(cases.refusal());
    const std::size_t n = cases.size();
    BatchResults results(n, raw, keep_errors, employer);

    constexpr std::size_t kChunk = 512;  // the chunk's cases and results stay in the cache
    const std::size_t chunk = std::min(n, kChunk);
    std::vector<payroll::PayrollCase> settled(chunk);  // the chunk's cases read, in their order
    std::vector<std::size_t> at(chunk);                 // where in the chunk each of them is
    std::vector<Result> figures(chunk);
    std::vector<std::string> errors(chunk);
    std::vector<char> ok(chunk);
    for (std::size_t first = 0; first < n; first += kChunk) {
        std::size_t count = std::min(kChunk, n - first), read = 0;
        for (std::size_t j = 0; j < count; ++j) {
            ok[j] = cases.read(first + j, settled[read], errors[j]);
            if (ok[j]) at[read++] = j;
            else if (!keep_errors) count = j + 1;  // nothing after the first refusal counts
        }
        {
            py::gil_scoped_release free;
            brixo95::calculate_cases({settled.data(), read}, s, {figures.data(), read});
            for (std::size_t k = 0; k < read; ++k) {
                const std::size_t j = at[k];
                ok[j] = searched_out(settled[k], figures[k], errors[j]) && results.put(first + j, figures[k], errors[j]);
                if (!ok[j] && !keep_errors) break;
            }
        }
        for (std::size_t j = 0; j < count; ++j) {
            if (ok[j]) continue;
            if (!keep_errors) refuse(case_prefix(first + j) + errors[j]);
            results.refused(first + j, errors[j]);
        }
    }
    return results.dict();
}

// ---- The result sheet --------------------------------------------------------------

// The heading as the print dialogue's field holds it when typed.
std::string typed_heading(py::handle heading) {
    if (!PyUnicode_Check(heading.ptr())) refuse("heading", "must be a text");
    Py_ssize_t size = 0;
    const char* utf8 = PyUnicode_AsUTF8AndSize(heading.ptr(), &size);
    if (utf8 == nullptr) {  // a lone surrogate
        PyErr_Clear();
        refuse("heading", "has a character outside code page 437");
    }
    netpay::SheetHeading typed = netpay::sheet_heading(std::string_view(utf8, static_cast<std::size_t>(size)));
    switch (typed.fault) {
        case netpay::HeadingFault::none: break;
        case netpay::HeadingFault::control_character:
            refuse("heading", "has a control character, which cannot be typed into the field");
        case netpay::HeadingFault::not_in_code_page: refuse("heading", "has a character outside code page 437");
        case netpay::HeadingFault::too_long:
            refuse("heading", "is longer than the print dialogue's field of " + std::to_string(netpay::kSheetHeadingLength) +
                                  " characters");
    }
    return std::move(typed.cp437);
}

// The sheet's lines as the printer port sends them (its line width, CR LF), by way of a
// port on a private temporary file.
std::string printer_bytes_of(const std::vector<std::string>& lines) {
    std::string path = (std::filesystem::temp_directory_path() / "brixo95-sheet-XXXXXX").string();
    const int fd = ::mkstemp(path.data());
    if (fd < 0) throw std::runtime_error("no temporary file for the printer's bytes");
    struct Removed {
        const std::string& path;
        int fd;
        ~Removed() {
            ::close(fd);
            ::unlink(path.c_str());
        }
    } removed{path, fd};
    try {
        PrinterPort port(path);
        for (const std::string& line : lines) port.print_line(line);
        port.finish();
        port.close();
    } catch (const std::exception&) {  // the port's device fault, or out of space
        throw std::runtime_error("the printer's bytes could not be written to a temporary file");
    }
    std::string bytes;
    char buffer[1 << 16];
    for (ssize_t n; (n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(bytes.size()))) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw std::runtime_error("the printer's bytes could not be read back");
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

// The printer's bytes through the virtual printer as PDF pages, as `brixo95 pdf` makes them.
std::string pdf_of(std::string_view printer_bytes, const std::string& title) {
    try {
        return vprinter::render_pdf(printer_bytes, vprinter::kDefaultFormLines, title);
    } catch (const vprinter::PdfError& e) {
        throw std::runtime_error(std::string("no PDF: ") + e.what());
    }
}

// The result sheet of a case as D on the result screen prints it: its PDF, or the bytes
// the printer gets.
py::bytes result_sheet_of(py::handle settings, py::handle heading, py::handle inputs, bool printer_bytes) {
    const SettingsArg s(settings);
    const std::string typed = typed_heading(heading);
    const std::vector<NamedInput> given = inputs_of_dict(inputs);
    CaseReading reading;
    std::string error;
    Result r;
    if (!read_inputs(given, reading, error) || !compute(reading, *s, r, error)) refuse(error);
    payroll::PayrollCase form = reading.c;
    brixo95::take_result(form, r);
    PrinterCodes codes;
    SetPrinterCodes(codes, (*s).printer_type);
    std::string bytes;
    {
        py::gil_scoped_release free;
        bytes = printer_bytes_of(netpay::result_sheet(form, *s, codes, typed));
        if (!printer_bytes) bytes = pdf_of(bytes, "Nettolohn");
    }
    return py::bytes(bytes);
}

// ---- Tables ---------------------------------------------------------------------------

// The rows of a printed table as `brixo95 table` gives them: the names and texts of its
// columns, the wage taxes as the printout shows them.
py::list table_rows_of(py::handle settings, py::handle number, py::handle low, py::handle high) {
    const SettingsArg checked(settings);  // read as the screens read it, though no table needs it
    const tables::TaxTable* table = nullptr;
    double from = 0, to = 0;
    try {
        table = &tables::tax_table(tables::read_table_number("table", input_text(number, "table").text));
        from = tables::read_table_amount("low", input_text(low, "low").text);
        to = tables::read_table_amount("high", input_text(high, "high").text);
    } catch (const brixo95::InputError& e) {
        refuse(words_of(e));
    }
    const tables::TaxTable& t = *table;

    std::vector<std::string> names;
    std::vector<std::string> texts;  // the rows' values, a row after the other
    {
        py::gil_scoped_release free;
        if (t.income_tax) {
            names.assign(std::begin(tables::kIncomeRowNames), std::end(tables::kIncomeRowNames));
            tables::IncomeTaxRowFeed rows(t, from, to);
            for (bool last = false; !last;) {
                const tables::IncomeTaxRow r = rows.next();
                for (double v : {r.lower, r.upper, r.tax}) texts.push_back(brixo95::mask_digits(v, 0));
                last = r.last;
            }
        } else {
            names = tables::wage_row_names();
            payroll::PayrollCase c;
            tables::set_table_inputs(c, t, from);
            const std::int64_t step = tables::step_pfennigs(t);
            tables::WageRowFeed rows(c, tables::first_bracket(from, t.offset, t.step), t.step, to,
                                     tables::table_last_bound);
            tables::PrintedRowValues values;
            for (bool last = false; !last;) {
                const tables::WageBlock b = rows.next();
                for (std::size_t r = 0; r < tables::row_count(b); ++r) {
                    tables::printed_row_values(tables::row_lines(b, r), values);
                    texts.push_back(tables::bracket_from(values[0], step));
                    texts.insert(texts.end(), values.begin(), values.end());
                }
                last = b.last;
            }
        }
    }
    std::vector<py::str> keys(names.begin(), names.end());
    py::list out;
    for (std::size_t first = 0; first < texts.size(); first += names.size()) {
        py::dict row;
        for (std::size_t k = 0; k < names.size(); ++k) row[keys[k]] = py::str(texts[first + k]);
        out.append(row);
    }
    return out;
}

// ---- Income tax ----------------------------------------------------------------------

brixo95::IncomeTax income_tax_of(py::handle income, bool splitting) {
    const InputText text = input_text(income, brixo95::kIncomeName);
    try {
        return brixo95::income_tax(std::string_view(text.text),
                                   splitting ? brixo95::Tariff::splittingtabelle : brixo95::Tariff::grundtabelle);
    } catch (const brixo95::InputError& e) {
        refuse(words_of(e));
    }
}

}  // namespace

#ifndef BRIXO95_VERSION_TEXT
#error "the build gives the module the program's version"
#endif

PYBIND11_MODULE(_core, mod) {
    mod.attr("__version__") = BRIXO95_VERSION_TEXT;

    py::class_<SettingsRecord>(mod, "Settings")
        .def(py::init([](py::handle values) { return SettingsRecord{settings_from(values)}; }))
        .def("as_dict", [](const SettingsRecord& s) { return settings_dict(s.settings); })
        .def(py::pickle([](const SettingsRecord& s) { return settings_dict(s.settings); },
                        [](const py::dict& values) { return SettingsRecord{settings_from(values)}; }));

    mod.def("read_settings", [](py::handle path) { return SettingsRecord{read_settings_file(path)}; });
    mod.def("calculate", [](py::handle settings, py::handle inputs, bool german, bool employer) {
        return calculate_one(settings, inputs, false, german, employer);
    });
    mod.def("calculate_raw", [](py::handle settings, py::handle inputs, bool german, bool employer) {
        return calculate_one(settings, inputs, true, german, employer);
    });
    mod.def("explain", explain_one);
    mod.def("calculate_batch", [](py::handle settings, py::handle cases, bool keep_errors, bool german, bool employer) {
        return calculate_many(settings, cases, false, keep_errors, german, employer);
    });
    mod.def("calculate_batch_raw", [](py::handle settings, py::handle cases, bool keep_errors, bool german, bool employer) {
        return calculate_many(settings, cases, true, keep_errors, german, employer);
    });
    mod.def("result_sheet", [](py::handle settings, py::handle heading, py::handle inputs, bool printer_bytes) {
        return result_sheet_of(settings, heading, inputs, printer_bytes);
    });
    mod.def("table_rows", table_rows_of);
    mod.def("income_tax", [](py::handle income, bool splitting) {
        return decimal_type()(brixo95::plain_number(income_tax_of(income, splitting).tax));
    });
    mod.def("income_tax_details", [](py::handle income, bool splitting) {
        const brixo95::IncomeTax t = income_tax_of(income, splitting);
        py::dict d;
        d["tax"] = decimal_type()(brixo95::mask_digits(t.tax, 2));
        d["solidarity_surcharge"] = decimal_type()(brixo95::mask_digits(t.solidarity_surcharge, 2));
        d["rate"] = decimal_type()(brixo95::mask_digits(t.rate, 2));
        return d;
    });
}
