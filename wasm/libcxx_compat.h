#pragma once
// What the core needs of C++20 that the libc++ of Debian's emscripten (13) does not have:
// std::bit_cast and the floating-point std::to_chars and std::from_chars. Included before
// every source of the WebAssembly build only; each form gives exactly what libstdc++'s
// gives natively (the conversions test compares them on tens of thousands of values).
// musl's printf and strtod convert exactly, so every form is built on them.
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000

namespace std {

template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}

namespace brixo_compat {

inline to_chars_result copied(char* first, char* last, const char* text, int length) {
    if (length < 0 || length > last - first) return {last, errc::value_too_large};
    memcpy(first, text, static_cast<size_t>(length));
    return {first + length, errc{}};
}

inline to_chars_result printed(char* first, char* last, const char* format, int precision, double v) {
    char buf[1100];
    const int n = snprintf(buf, sizeof buf, format, precision, v);
    if (n >= static_cast<int>(sizeof buf)) return {last, errc::value_too_large};
    return copied(first, last, buf, n);
}

inline bool reads_back(const char* text, double v) { return strtod(text, nullptr) == v; }

// The fewest significant digits (after the first) whose "%.*e" reads back as v, and that
// text. Where the nearest decimal of a length misses v, its neighbour on the wider side of
// a power of two may still hit it: both are tried, the nearest first.
inline int shortest_scientific(double v, char* out, size_t size) {
    for (int digits = 0; digits < 17; ++digits) {
        snprintf(out, size, "%.*e", digits, v);
        if (reads_back(out, v)) return digits;
        // The last digit one up (away from zero): the interval above a power of two is the wider.
        char* e = strchr(out, 'e');
        char* d = e - 1;
        char bumped[64];
        memcpy(bumped, out, static_cast<size_t>(e - out) + strlen(e) + 1);
        char* b = bumped + (d - out);
        while (true) {
            if (*b == '.') {
                --b;
                continue;
            }
            if (*b == '-') break;
            if (*b != '9') {
                ++*b;
                break;
            }
            *b = '0';
            if (b == bumped || b[-1] == '-') break;  // 9.99e+XX upward changes the exponent: not a neighbour here
            --b;
        }
        if (*b != '0' && reads_back(bumped, v)) {
            memcpy(out, bumped, strlen(bumped) + 1);
            return digits;
        }
    }
    snprintf(out, size, "%.*e", 16, v);
    return 16;
}

inline to_chars_result special(char* first, char* last, double v) {
    const char* text = isnan(v) ? (signbit(v) ? "-nan" : "nan") : (signbit(v) ? "-inf" : "inf");
    return copied(first, last, text, static_cast<int>(strlen(text)));
}

// The shortest text in fixed notation: the shortest digits placed around the point, or for
// whole numbers from 2^53 up (where every double is whole) their exact digits, which are
// never longer.
inline to_chars_result shortest_fixed(char* first, char* last, double v) {
    if (fabs(v) >= 9007199254740992.0) return printed(first, last, "%.*f", 0, v);
    char sci[64];
    shortest_scientific(v, sci, sizeof sci);
    const char* p = sci;
    const bool negative = *p == '-';
    if (negative) ++p;
    char digits[32];
    int count = 0;
    for (; *p != 'e'; ++p)
        if (*p != '.') digits[count++] = *p;
    const int exponent = atoi(p + 1);
    char buf[400];
    int n = 0;
    if (negative) buf[n++] = '-';
    if (exponent < 0) {
        buf[n++] = '0';
        buf[n++] = '.';
        for (int k = 0; k < -exponent - 1; ++k) buf[n++] = '0';
        for (int k = 0; k < count; ++k) buf[n++] = digits[k];
    } else {
        for (int k = 0; k <= exponent || k < count; ++k) {
            if (k == exponent + 1) buf[n++] = '.';
            buf[n++] = k < count ? digits[k] : '0';
        }
    }
    return copied(first, last, buf, n);
}

}  // namespace brixo_compat

inline to_chars_result to_chars(char* first, char* last, double v, chars_format form, int precision) {
    if (!isfinite(v)) return brixo_compat::special(first, last, v);
    if (precision < 0) precision = 6;
    const char* format = form == chars_format::fixed ? "%.*f" : form == chars_format::scientific ? "%.*e" : "%.*g";
    return brixo_compat::printed(first, last, format, precision, v);
}

inline to_chars_result to_chars(char* first, char* last, double v, chars_format form) {
    if (!isfinite(v)) return brixo_compat::special(first, last, v);
    if (form == chars_format::fixed) return brixo_compat::shortest_fixed(first, last, v);
    if (form == chars_format::scientific) {
        char sci[64];
        brixo_compat::shortest_scientific(v, sci, sizeof sci);
        return brixo_compat::copied(first, last, sci, static_cast<int>(strlen(sci)));
    }
    abort();  // the shortest general form is not needed (nor the plain one, deleted below)
}

to_chars_result to_chars(char* first, char* last, double v) = delete;

// from_chars in the general form: an optional minus, digits with an optional point, an
// optional exponent (taken only when it has digits), or inf, infinity, nan, nan(...);
// a result beyond the doubles or below them but not zero is out of range, the value kept.
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format form = chars_format::general) {
    (void)form;
    const char* p = first;
    if (p != last && *p == '-') ++p;
    auto letters = [&](const char* word) {
        const size_t n = strlen(word);
        if (static_cast<size_t>(last - p) < n) return false;
        for (size_t k = 0; k < n; ++k)
            if ((p[k] | 0x20) != word[k]) return false;
        return true;
    };
    const bool negative = p != first;
    if (letters("inf")) {
        p += letters("infinity") ? 8 : 3;
        value = negative ? -HUGE_VAL : HUGE_VAL;
        return {p, errc{}};
    }
    if (letters("nan")) {
        p += 3;
        if (p != last && *p == '(') {
            const char* q = p + 1;
            while (q != last && (isalnum(static_cast<unsigned char>(*q)) || *q == '_')) ++q;
            if (q != last && *q == ')') p = q + 1;
        }
        value = negative ? -__builtin_nan("") : __builtin_nan("");
        return {p, errc{}};
    }
    bool digits = false, nonzero = false;
    auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    for (; p != last && is_digit(*p); ++p) digits = true, nonzero = nonzero || *p != '0';
    if (p != last && *p == '.') {
        ++p;
        for (; p != last && is_digit(*p); ++p) digits = true, nonzero = nonzero || *p != '0';
    }
    if (!digits) return {first, errc::invalid_argument};
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) ++q;
        if (q != last && is_digit(*q)) {
            while (q != last && is_digit(*q)) ++q;
            p = q;
        }
    }
    // Clinger's fast path, as the native reader takes it: at most 15 digits and a power of
    // ten up to 22 are exact doubles, so one division or product rounds as strtod does.
    {
        static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                           1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        unsigned long long whole = 0;
        int significant = 0, scale = 0;
        bool point = false, plain = true;
        for (const char* q = negative ? first + 1 : first; q != p; ++q) {
            if (*q == '.') {
                point = true;
                continue;
            }
            if (*q == 'e' || *q == 'E') {
                plain = false;  // an exponent: strtod
                break;
            }
            if (significant > 0 || *q != '0') ++significant;
            whole = whole * 10 + static_cast<unsigned>(*q - '0');
            if (point) --scale;
            if (significant > 15) {
                plain = false;
                break;
            }
        }
        if (plain && scale >= -22) {
            const double v = static_cast<double>(whole) / kTens[-scale];
            value = negative ? -v : v;
            return {p, errc{}};
        }
    }
    // strtod needs a terminated copy; a long text goes on the heap.
    const size_t n = static_cast<size_t>(p - first);
    char small[128];
    char* text = n < sizeof small ? small : static_cast<char*>(malloc(n + 1));
    if (!text) return {first, errc::not_enough_memory};
    memcpy(text, first, n);
    text[n] = 0;
    const double v = strtod(text, nullptr);
    if (text != small) free(text);
    if (isinf(v) || (v == 0 && nonzero)) return {p, errc::result_out_of_range};
    value = v;
    return {p, errc{}};
}

}  // namespace std

#endif
