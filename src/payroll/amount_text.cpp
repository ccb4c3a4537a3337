#include "payroll/quick_masks.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "payroll/number_text.h"

namespace brixo95 {

namespace {

// digits (the first before the point) times 10 to the `exponent`, as BASIC writes a number:
// no zero before the point of a value below 1, no trailing zeros, no bare point; beyond what
// the screens can enter as d.dddE+XX.
std::string laid_out(std::string digits, int exponent, bool negative) {
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out;
    if (exponent >= 16 || exponent < -17) {
        out = digits.substr(0, 1) + (digits.size() > 1 ? "." + digits.substr(1) : "") + "E" +
              (exponent < 0 ? "-" : "+") + (std::abs(exponent) < 10 ? "0" : "") + std::to_string(std::abs(exponent));
    } else if (exponent < 0) {
        out = "." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else {
        const std::size_t int_len = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= int_len) out = digits + std::string(int_len - digits.size(), '0');
        else out = digits.substr(0, int_len) + "." + digits.substr(int_len);
    }
    return negative ? "-" + out : out;
}

// The digits and exponent of printf's d.ddde+XX.
std::string laid_out(const std::string& scientific) {
    const bool negative = scientific[0] == '-';
    const std::size_t first = negative ? 1 : 0, epos = scientific.find('e');
    std::string digits = scientific.substr(first, 1);
    if (epos > first + 1) digits += scientific.substr(first + 2, epos - first - 2);
    return laid_out(digits, std::stoi(scientific.substr(epos + 1)), negative);
}

}  // namespace

std::string plain_number(double v) {
    if (v == 0 || !std::isfinite(v)) return "0";
    return laid_out(payroll::shortest_scientific_text(v));
}

std::string settings_number(double v) {
    if (v == 0 || !std::isfinite(v)) return "0";
    const std::string s = payroll::scientific_text(v, 15);
    const int exponent = std::stoi(s.substr(s.find('e') + 1));
    if (exponent >= 16 || exponent < -17) {  // beyond what the screens can enter
        std::string g = payroll::general_text(v, 15);
        for (char& c : g)
            if (c == 'e') c = 'E';
        return g;
    }
    return laid_out(s);
}

namespace {

// |v| rounded half up to `decimals` places, from its 16 significant digits as BASIC's
// PRINT USING does: 1.725 (a trifle below in binary) shows as 1.73, not 1.72.
std::string fixed_half_up(double v, int decimals) {
    const std::string s = payroll::scientific_text(std::fabs(v), 15);
    const std::string digits = s.substr(0, 1) + s.substr(2, 15);
    const int int_digits = std::stoi(s.substr(s.find('e') + 1)) + 1;
    const int keep = int_digits + decimals;  // significant digits that stay
    std::string kept;
    if (keep >= 16) {
        kept = digits + std::string(static_cast<std::size_t>(keep - 16), '0');
    } else if (keep >= 0) {
        kept = digits.substr(0, static_cast<std::size_t>(keep));
        if (digits[static_cast<std::size_t>(keep)] >= '5') {
            int i = keep - 1;
            while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9') kept[static_cast<std::size_t>(i--)] = '0';
            if (i >= 0) ++kept[static_cast<std::size_t>(i)];
            else kept.insert(0, "1");
        }
    }
    // kept now holds the value in units of the last decimal place.
    const std::size_t places = static_cast<std::size_t>(decimals);
    if (kept.size() < places + 1) kept.insert(0, places + 1 - kept.size(), '0');
    std::string out = kept.substr(0, kept.size() - places);
    if (decimals > 0) out += "." + kept.substr(kept.size() - places);
    return out;
}

}  // namespace

namespace {

constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Whole digits of u written right to left ending at `end`, two at a time.
template <class U>
char* whole_digits(char* end, U u) {
    char* p = end;
    while (u >= 100) {
        const unsigned pair = static_cast<unsigned>(u % 100);
        u /= 100;
        *--p = kPairs[2 * pair + 1];
        *--p = kPairs[2 * pair];
    }
    if (u >= 10) {
        *--p = kPairs[2 * u + 1];
        *--p = kPairs[2 * u];
    } else {
        *--p = static_cast<char>('0' + u);
    }
    return p;
}

// The digits of units (the value in its last decimal place) written right to left ending
// at `end`; returns the first character written.
template <int Decimals, class U>
char* digits_before(char* end, U units, bool negative) {
    char* p = end;
    if constexpr (Decimals > 0) {
        for (int i = 0; i < Decimals; ++i) {
            *--p = static_cast<char>('0' + units % 10);
            units /= 10;
        }
        *--p = '.';
    }
    p = whole_digits(p, units);
    if (negative) *--p = '-';
    return p;
}

template <int Decimals>
char* digits_before(char* end, std::uint64_t units, bool negative) {
    // Most amounts fit 32 bits, whose divisions are cheaper.
    if (units <= 0xFFFFFFFFu) return digits_before<Decimals>(end, static_cast<std::uint32_t>(units), negative);
    return digits_before<Decimals, std::uint64_t>(end, units, negative);
}

}  // namespace

std::string mask_from_digits(double v, int int_chars, int decimals) {
    std::string s;
    if (v == 0 || !std::isfinite(v)) {
        s = payroll::fixed_text(v == 0 ? 0.0 : v, decimals);
    } else {
        s = fixed_half_up(v, decimals);
        // A sign only before a figure that is not zero: -0.001 shows as 0.00.
        if (v < 0 && s.find_first_not_of("0.") != std::string::npos) s.insert(0, "-");
    }
    const int width = mask_width(int_chars, decimals);
    if (static_cast<int>(s.size()) > width) return "%" + s;
    return std::string(static_cast<std::size_t>(width) - s.size(), ' ') + s;
}

namespace {

// The four digits of 0 to 9999, first digit in the lowest byte.
constexpr auto kQuads = [] {
    std::array<std::uint32_t, 10000> quads{};
    for (std::uint32_t n = 0; n < quads.size(); ++n)
        quads[n] = (0x30 + n / 1000) | (0x30 + n / 100 % 10) << 8 | (0x30 + n / 10 % 10) << 16 | (0x30 + n % 10) << 24;
    return quads;
}();

// put_mask(out, v, 7, 2) without branches on the digits: the same tests of sure digits
// and room, decided in fewer steps, as millions of amounts pass here.
inline bool amount_text(char* out, double v) {
    const double scaled = std::fabs(v) * 100;
    // Adding 1.5 x 2^52 rounds to a whole number, which then stands in the low bits.
    constexpr double kRound = 6755399441055744.0;
    const double rounded = scaled + kRound;
    const double off = scaled - (rounded - kRound);  // exact: the two lie within 1/2
    // A minus sign takes one of the seven places, and a negative value (-0 too) that rounds
    // to zero is left to mask(), as put_mask leaves it.
    const auto negative = static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(v) >> 63);
    static constexpr double kBelowRoom[2] = {999999999.5, 99999999.5};  // rounds within the places
    // Far from a rounding tie (as quick_units asks), within the room, and not NaN.
    if (!(scaled < kBelowRoom[negative]) || !(std::fabs(off) < 0.499)) return false;
    const auto units = static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(rounded));
    if (units < negative) return false;
    if constexpr (std::endian::native != std::endian::little) return put_mask(out, v, 7, 2);
    const std::uint32_t marks = units / 100, cents = units - 100 * marks;
    const std::uint32_t high = marks / 10000, low = marks - 10000 * high;
    // "DDDDDDD." in one word, the first character in the lowest byte.
    std::uint64_t w = std::uint64_t{kQuads[high]} >> 8 | std::uint64_t{kQuads[low]} << 24 | std::uint64_t{'.'} << 56;
    // Leading zeros but the last one before the point become blanks, and a minus sign
    // takes the blank before the first digit (there is one: at most six places).
    constexpr std::uint64_t kZeros = 0x3030303030303030u, kZeroToBlank = 0x1010101010101010u;
    const int lead_bits = std::countr_zero((w ^ kZeros) | (std::uint64_t{1} << 48)) & ~7;
    w -= kZeroToBlank & ((std::uint64_t{1} << lead_bits) - 1);
    if (negative) w += std::uint64_t{'-' - ' '} << (lead_bits - 8);
    std::memcpy(out, &w, 8);
    std::memcpy(out + 8, kPairs + 2 * cents, 2);
    return true;
}

}  // namespace

bool put_amount(char* out, double v) { return amount_text(out, v); }

bool put_amounts(char* out, const double* values, const std::uint16_t* offsets, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (!amount_text(out + offsets[i], values[i])) return false;
    return true;
}

// The everyday amounts without the detour through sixteen decimal digits. False when the
// value needs that detour (a tie of the last place, a huge or odd value, -0.00).
bool put_mask(char* out, double v, int int_chars, int decimals) {
    if constexpr (std::endian::native == std::endian::little)
        if (int_chars == 7 && decimals == 2) return amount_text(out, v);
    const int width = mask_width(int_chars, decimals);
    std::uint64_t units = 0;
    if (width > 30 || !quick_units(v, decimals, units)) return false;
    if (v < 0 && units == 0) return false;  // a negative value that rounds to zero is left to the digits
    // Too wide for the mask ("%" and all digits) is left to the digits as well.
    static constexpr std::uint64_t kFits[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000,
                                              1000000000, 10000000000, 100000000000, 1000000000000};
    const int whole_room = int_chars - (v < 0 ? 1 : 0);  // at least the "0" before the point
    const int digit_room = whole_room + decimals;
    if (whole_room < 1 || (digit_room < 13 && units >= kFits[digit_room])) return false;
    char* const end = out + width;
    char* p = nullptr;
    switch (decimals) {
        case 0: p = digits_before<0>(end, units, v < 0); break;
        case 1: p = digits_before<1>(end, units, v < 0); break;
        case 2: p = digits_before<2>(end, units, v < 0); break;
        default: p = digits_before<3>(end, units, v < 0); break;
    }
    while (p > out) *--p = ' ';
    return true;
}

void append_mask(std::string& out, double v, int int_chars, int decimals) {
    char buf[32];
    if (put_mask(buf, v, int_chars, decimals)) {
        out.append(buf, static_cast<std::size_t>(mask_width(int_chars, decimals)));
        return;
    }
    out += mask_from_digits(v, int_chars, decimals);
}

void append_mask_digits(std::string& out, double v, int decimals) {
    constexpr int kWide = 17;  // wider than any amount, so that none overflows
    char buf[32];
    if (put_mask(buf, v, kWide, decimals)) {
        const std::string_view shown(buf, static_cast<std::size_t>(mask_width(kWide, decimals)));
        out.append(shown.substr(shown.find_first_not_of(' ')));
        return;
    }
    const std::string s = mask_from_digits(v, kWide, decimals);
    out.append(s, s.find_first_not_of(" %"));
}

std::string mask(double v, int int_chars, int decimals) {
    std::string s;
    append_mask(s, v, int_chars, decimals);
    return s;
}

std::string mask_digits(double v, int decimals) {
    std::string s;
    append_mask_digits(s, v, decimals);
    return s;
}

std::string sheet_amount(double v) { return mask_digits(v, 2); }

}  // namespace brixo95
