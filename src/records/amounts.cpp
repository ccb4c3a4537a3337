/*
 * Converts two-decimal texts to whole pfennig and back, and DM to euro by way of both, in 64-bit
 * integers so that no binary fraction enters the rounding.
 */
#include "records/amounts.h"

#include <cstdlib>

namespace records {

std::int64_t pfennig_of(std::string_view amount) {
    std::int64_t pf = 0;
    for (char c : amount)
        if (c >= '0' && c <= '9') pf = 10 * pf + (c - '0');
    // The point is merely skipped, so two decimals are required: "-12.34" gives -1234, but "12.5"
    // gives 125.
    return !amount.empty() && amount.front() == '-' ? -pf : pf;
}

std::string amount_of_pfennig(std::int64_t pfennig) {
    const std::int64_t whole = std::llabs(pfennig);
    std::string out = std::to_string(whole / 100) + ".";
    out += static_cast<char>('0' + whole / 10 % 10);
    out += static_cast<char>('0' + whole % 10);
    return pfennig < 0 ? "-" + out : out;
}

std::string euro_amount(std::string_view dm) {
    const std::int64_t pfennig = pfennig_of(dm);
    // floor(|pfennig| / 1.95583 + 1/2) in integers: floor((2 * |pfennig| * 100000 + 195583) / (2 * 195583)).
    constexpr std::int64_t rate = 195583;  // DM per euro, times 100000
    // For 10.00 DM: (2 * 1000 * 100000 + 195583) / 391166 = 511, so "5.11". The sign is set
    // afterwards, which makes halves round away from zero.
    const std::int64_t cents = (2 * std::llabs(pfennig) * 100000 + rate) / (2 * rate);
    return amount_of_pfennig(pfennig < 0 ? -cents : cents);
}

}  // namespace records
