#pragma once
// Shared helpers for the tests: a scratch working folder and a program on it, the shipped
// settings, files as CR LF lines, the hint line, the pay periods by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "payroll/master_data.h"
#include "payroll/pay_period.h"
#include "platform/headless_console.h"
#include "program/program.h"
#include "screen/text_screen.h"

inline std::filesystem::path make_scratch_folder() {
    static std::mt19937_64 rng{std::random_device{}()};
    auto dir = std::filesystem::temp_directory_path() /
               ("brixo_test_" + std::to_string(rng()));
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::string read_file(const std::filesystem::path& f) {
    std::ifstream in(f, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const std::filesystem::path& f, const std::string& bytes) {
    std::ofstream out(f, std::ios::binary);
    out << bytes;
}

// A scratch folder that goes with everything in it when the object goes.
struct ScratchFolder {
    std::filesystem::path dir = make_scratch_folder();
    ScratchFolder() = default;
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// The fixture of every test that works in a folder of its own.
struct ScratchTest : ::testing::Test {
    ScratchFolder scratch;
    const std::filesystem::path dir = scratch.dir;
};

// The shipped Stamm.dat, as bytes and as the record it holds.
inline const std::string kShippedStamm =
    "\"AOK\",13.4,\"BKK\",12.8,\"IKK\",13.2,\"DAK\",13.6,\"BEK\",13.5,1\r\n9,7,.15,1000,20,1,0\r\n";
inline payroll::MasterData shipped_master_data() {
    payroll::MasterData m;
    m.fund_name = {"AOK", "BKK", "IKK", "DAK", "BEK"};
    m.fund_rate = {13.4, 12.8, 13.2, 13.6, 13.5};
    m.care_rate = 1;
    m.church_tax_rate = 9;
    m.flat_church_tax_rate = 7;
    m.chamber_rate = 0.15;
    m.chamber_threshold = 1000;
    m.chamber_max = 20;
    m.printer_type = 1;
    m.monitor_type = 0;
    return m;
}

// A scratch folder with the shipped settings, and a program on a headless console.
struct HeadlessFixture : ScratchTest {
    HeadlessConsole con;
    program::Program p{con, dir};

    HeadlessFixture() { write_file(dir / "Stamm.dat", kShippedStamm); }
};

// The lines of a printout or file, each without its CR LF. Bytes after the last CR LF are
// no line; `ends_with_crlf` tells whether there are any.
inline std::vector<std::string> crlf_lines(std::string_view bytes) {
    std::vector<std::string> out;
    for (std::size_t from = 0, at; (at = bytes.find("\r\n", from)) != std::string_view::npos; from = at + 2)
        out.emplace_back(bytes.substr(from, at - from));
    return out;
}
inline bool ends_with_crlf(std::string_view bytes) { return bytes.empty() || bytes.ends_with("\r\n"); }

// The hint line's 76 cells from column 3 (CP437).
inline std::string hint_text(const ui::TextScreen& s) { return s.row_text(21, 3, 76); }

// The pay periods by name, usable both as a PayPeriod and as the number a case's
// pay_period_table holds.
namespace pay_period_names {
struct NamedPeriod {
    payroll::PayPeriod period;
    constexpr operator payroll::PayPeriod() const { return period; }
    constexpr operator double() const { return static_cast<double>(period); }
};
inline constexpr NamedPeriod month{payroll::PayPeriod::month}, day{payroll::PayPeriod::day},
    week{payroll::PayPeriod::week}, year{payroll::PayPeriod::year};
}  // namespace pay_period_names
