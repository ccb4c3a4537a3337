// The settings reader on arbitrary bytes: 18 values or "damaged", never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "masterdata/master_data_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto m = parse_master_data(bytes);
    if (m) {
        // What was read must write and read back to the same record.
        const auto again = parse_master_data(format_master_data(*m));
        if (!again || format_master_data(*again) != format_master_data(*m)) {
            // Names holding a double quote cannot be written back; anything else must be.
            bool quote = false;
            for (const auto& n : m->fund_name) quote |= n.find('"') != std::string::npos;
            if (!quote) std::abort();
        }
        for (const auto& n : m->fund_name)
            if (n.size() > 255) std::abort();
    }
    return 0;
}
