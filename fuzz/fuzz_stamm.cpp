// The settings reader on arbitrary bytes: 18 values or "damaged", never a crash or a hang.
// Every file it accepts is one the program can live with: finite numbers only, and saved
// unchanged it reads back to the very same values and the very same bytes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "masterdata/master_data_file.h"

namespace {

bool same(const payroll::MasterData& a, const payroll::MasterData& b) {
    return a.fund_name == b.fund_name && a.fund_rate == b.fund_rate && a.care_rate == b.care_rate &&
           a.church_tax_rate == b.church_tax_rate && a.flat_church_tax_rate == b.flat_church_tax_rate &&
           a.chamber_rate == b.chamber_rate && a.chamber_threshold == b.chamber_threshold &&
           a.chamber_max == b.chamber_max && a.printer_type == b.printer_type &&
           a.monitor_type == b.monitor_type;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto m = masterdata::parse_master_data(bytes);
    if (!m) return 0;
    for (const auto& n : m->fund_name)
        if (n.size() > 255) std::abort();
    for (double v : {m->fund_rate[0], m->fund_rate[1], m->fund_rate[2], m->fund_rate[3],
                     m->fund_rate[4], m->care_rate, m->church_tax_rate, m->flat_church_tax_rate,
                     m->chamber_rate, m->chamber_threshold, m->chamber_max, m->printer_type,
                     m->monitor_type})
        if (!std::isfinite(v)) std::abort();
    const std::string saved = masterdata::format_master_data(*m);
    const auto again = masterdata::parse_master_data(saved);
    if (!again || !same(*again, *m) || masterdata::format_master_data(*again) != saved) std::abort();
    return 0;
}
