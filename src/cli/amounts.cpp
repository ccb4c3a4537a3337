#include "cli/amounts.h"

#include <cstdint>
#include <cstdlib>

#include "format/format.h"

namespace cli {

std::string sheet_amount(double v) {
    // The sheet's own mask, only wider, so that no amount overflows it.
    std::string s = fmt::mask(v, 17, 2);
    const std::size_t first = s.find_first_not_of(" %");
    return s.substr(first == std::string::npos ? 0 : first);
}

std::string euro_amount(std::string_view dm) {
    const bool negative = !dm.empty() && dm.front() == '-';
    std::int64_t pfennig = 0;
    for (char ch : dm)
        if (ch >= '0' && ch <= '9') pfennig = 10 * pfennig + (ch - '0');
    // floor(pfennig / 1.95583 + 1/2) in integers: floor((2 * pfennig * 100000 + 195583) / (2 * 195583)).
    constexpr std::int64_t rate = 195583;  // DM per euro, times 100000
    const std::int64_t cents = (2 * pfennig * 100000 + rate) / (2 * rate);
    std::string out = std::to_string(cents / 100) + ".";
    const std::int64_t rest = cents % 100;
    out += static_cast<char>('0' + rest / 10);
    out += static_cast<char>('0' + rest % 10);
    return negative && cents != 0 ? "-" + out : out;
}

}  // namespace cli
