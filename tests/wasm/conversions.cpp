// Every number conversion the core uses, on some 60,000 doubles and 30,000 texts, one result
// a line. Built natively and as WebAssembly; the two outputs must be the same bytes (the
// WebAssembly build's conversions are those of wasm/libcxx_compat.h).
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "payroll/number_entry.h"
#include "payroll/number_text.h"
#include "payroll/refusals.h"
#include "payroll/schema.h"

namespace {

// splitmix64: the same numbers on every build.
std::uint64_t state = 0x9e3779b97f4a7c15u;
std::uint64_t next() {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
}
std::int64_t below(std::int64_t n) { return static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(n)); }

double of_bits(std::uint64_t b) {
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}
std::uint64_t bits_of(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Powers of ten as the compiler reads them (pow() of the C libraries may differ in the last bit).
constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr double kTenths[] = {1e0, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7};

std::vector<double> values() {
    std::vector<double> out;
    for (int k = 0; k < 20000; ++k) {
        const double v = of_bits(next());
        if (std::isfinite(v)) out.push_back(v);
    }
    // Amounts in pfennig, tenths of a pfennig and halves, as the forms hold them.
    for (int k = 0; k < 15000; ++k) out.push_back(static_cast<double>(below(200000000001) - 100000000000) / 100);
    for (int k = 0; k < 5000; ++k) out.push_back(static_cast<double>(below(20000000001) - 10000000000) / 1000);
    for (int k = 0; k < 5000; ++k) out.push_back(static_cast<double>(below(2000001)) / 2);
    // Every power of two and its neighbours, where the shortest form is hardest.
    for (int e = -1074; e <= 1023; ++e) {
        const double p = std::ldexp(1.0, e);
        out.push_back(p);
        out.push_back(std::nextafter(p, 0.0));
        out.push_back(std::nextafter(p, INFINITY));
    }
    // Ties of the last decimal, and whole numbers around 2^53 and far beyond.
    for (int k = 0; k < 5000; ++k)
        out.push_back((static_cast<double>(below(1000000)) + 0.5) * kTenths[below(8)]);
    for (int k = -2000; k < 2000; ++k) out.push_back(9007199254740992.0 + 2.0 * k);
    for (int k = 0; k < 2000; ++k) {
        const double whole = static_cast<double>(below(1LL << 53));  // before the exponent: one order on every compiler
        out.push_back(std::ldexp(whole, static_cast<int>(below(200))));
    }
    for (double t : kTens) out.push_back(t);
    out.push_back(0.0);
    out.push_back(-0.0);
    out.push_back(INFINITY);
    out.push_back(-INFINITY);
    return out;
}

// The errors by name: their numbers differ between the C libraries.
const char* error_name(std::errc e) {
    if (e == std::errc{}) return "ok";
    if (e == std::errc::invalid_argument) return "invalid";
    if (e == std::errc::result_out_of_range) return "range";
    if (e == std::errc::value_too_large) return "large";
    return "other";
}

void put(const char* form, int precision, const char* text, std::size_t n, bool ok) {
    std::printf("%s%d %s%.*s\n", form, precision, ok ? "" : "! ", static_cast<int>(n), text);
}

void forms(double v) {
    char buf[1200];
    std::printf("v %016" PRIx64 "\n", bits_of(v));
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    put("s", -1, buf, static_cast<std::size_t>(r.ptr - buf), r.ec == std::errc{});
    r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    put("f", -1, buf, static_cast<std::size_t>(r.ptr - buf), r.ec == std::errc{});
    for (int p : {0, 1, 2, 3, 5, 9, 16, 17, 25}) {
        r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, p);
        put("s", p, buf, static_cast<std::size_t>(r.ptr - buf), r.ec == std::errc{});
    }
    for (int p : {0, 1, 2, 3, 4, 6, 10, 20}) {
        r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, p);
        put("f", p, buf, static_cast<std::size_t>(r.ptr - buf), r.ec == std::errc{});
    }
    for (int p : {0, 1, 2, 6, 10, 15, 16, 17}) {
        r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, p);
        put("g", p, buf, static_cast<std::size_t>(r.ptr - buf), r.ec == std::errc{});
    }
    // A buffer too small for the text.
    r = std::to_chars(buf, buf + 3, v, std::chars_format::scientific);
    std::printf("small %s %d\n", error_name(r.ec), static_cast<int>(r.ptr - buf));
}

void parse(const std::string& text) {
    double v = 42;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    const std::optional<double> d = payroll::decimal_value(text);
    const brixo95::Entry e = brixo95::read_entry(text, {11, 7});
    std::printf("p [%s] %s %d %016" PRIx64 " %s %016" PRIx64 " %d %016" PRIx64 " %s\n", text.c_str(), error_name(r.ec),
                static_cast<int>(r.ptr - text.data()), bits_of(v), d ? "y" : "n", d ? bits_of(*d) : 0, e.given ? 1 : 0,
                bits_of(e.value), e.refusal ? brixo95::words(*e.refusal, brixo95::Language::english).c_str() : "");
}

std::string typed() {
    static const char kChars[] = "0123456789012345678901234567890123456789.,-  e";
    std::string s;
    const auto n = below(13);
    for (std::int64_t k = 0; k < n; ++k) s += kChars[below(sizeof kChars - 1)];
    return s;
}

}  // namespace

int main() {
    const std::vector<double> vs = values();
    for (double v : vs) forms(v);
    // The texts read: as typed into the fields, the settings file's 16 digits and the
    // shortest forms of the values above, and the edges of the grammar.
    for (int k = 0; k < 15000; ++k) parse(typed());
    char buf[64];
    for (std::size_t k = 0; k < vs.size(); k += 4) {
        std::snprintf(buf, sizeof buf, "%.16g", vs[k]);
        parse(buf);
        std::snprintf(buf, sizeof buf, "%.17g", vs[k]);
        parse(buf);
    }
    for (const char* t : {"", "-", ".", "-.", "1e", "1e+", "1e-5x", ".5", "5.", "-.5e1", "inf", "-inf", "infinity",
                          "nan", "-nan", "nan(12)", "+1", " 1", "1e400", "1e-400", "-1e-400", "1e-310", "4.9e-324",
                          "2.4e-324", "2.5e-324", "1.7976931348623157e308", "1.7976931348623159e308", "0e99999",
                          "1e-99999999999", "00000000000000000000000000001.5",
                          "0.000000000000000000000000000000000000000000000000000000000000000000000001",
                          "123456789012345678901234567890", "9007199254740993", "2.2250738585072011e-308",
                          "2.2250738585072012e-308", "0x10", "1E5", "1,5", "4000", "-200.25", "64.26"})
        parse(t);
}
