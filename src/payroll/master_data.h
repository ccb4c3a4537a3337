#pragma once
// The settings record shared by every payroll case (held in memory for the whole run).
// Plain data only: the file code lives in masterdata/, the calculation just reads it.
#include <array>
#include <string>

struct MasterData {
    std::array<std::string, 5> fund_name{};  // CP437 bytes, up to 9 characters
    std::array<double, 5> fund_rate{};       // total contribution rate in percent
    double care_rate = 0;
    double church_tax_rate = 0;
    double flat_church_tax_rate = 0;
    double chamber_rate = 0;
    double chamber_threshold = 0;
    double chamber_max = 0;
    double printer_type = 0;
    double monitor_type = 0;
};
