#pragma once
// The settings every case shares: what Stamm.dat holds, in its order.
#include <array>
#include <string>

namespace brixo95 {

struct Settings {
    std::array<std::string, 5> fund_name{};  // CP437 bytes, up to 9 characters
    std::array<double, 5> fund_rate{};       // total contribution rate in percent
    double care_rate = 0;                    // total, percent
    double church_tax_rate = 0;              // percent of the wage tax
    double flat_church_tax_rate = 0;         // percent of the flat wage tax (Direktversicherung)
    double chamber_rate = 0;                 // Arbeitskammer, percent of the insurable wage
    double chamber_threshold = 0;            // DM; below it no chamber contribution
    double chamber_max = 0;                  // DM
    double printer_type = 0;                 // 1 EPSON, 2 IBM, 3 HP Laserjet, 4 HP Laserjet 4L
    double monitor_type = 0;                 // 0 automatic, 1 monochrome, 2 colour
};

}  // namespace brixo95
