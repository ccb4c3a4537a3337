// brixo95 calc on arbitrary input bytes: it runs (status 0 or 1) with exactly one output
// record per input row, or it says why it cannot (status 2); never a crash or a hang.
#include <csv.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <system_error>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <unistd.h>

#include "cli/command_line.h"

namespace {

// The shipped settings in a scratch file, removed when the run ends.
struct SettingsFile {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("fuzz_calc_csv_" + std::to_string(getpid()) + ".dat");
    SettingsFile() {
        std::ofstream(path, std::ios::binary)
            << "\"AOK\",13.4,\"BKK\",12.8,\"IKK\",13.2,\"DAK\",13.6,\"BEK\",13.5,1\r\n9,7,.15,1000,20,1,0\r\n";
    }
    ~SettingsFile() {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
};

std::string settings_file() {
    static const SettingsFile file;
    return file.path.string();
}

int run(const std::string& input, const char* format, std::string& out, std::string& err) {
    std::istringstream in(input);
    std::ostringstream o, e;
    cli::Io io(in, o, e);
    const int status = cli::run_command_line({"calc", "--stamm", settings_file(), "--format", format}, io);
    out = o.str();
    err = e.str();
    if (status == 2 && err.empty()) std::abort();  // a failure always says why
    return status;
}

// Rows of a strict RFC 4180 reading, or -1 when it is not CSV.
long csv_rows(const std::string& bytes) {
    csv_parser p;
    csv_init(&p, CSV_STRICT | CSV_STRICT_FINI);
    long rows = 0;
    auto on_row = [](int, void* n) { ++*static_cast<long*>(n); };
    const std::string_view body = bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? std::string_view(bytes).substr(3) : bytes;
    const bool ok = csv_parse(&p, body.data(), body.size(), nullptr, on_row, &rows) == body.size() &&
                    csv_fini(&p, nullptr, on_row, &rows) == 0;
    csv_free(&p);
    return ok ? rows : -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string jsonl, csv, jsonl_err, csv_err;
    const int status = run(input, "csv", csv, csv_err);
    const int json_status = run(input, "jsonl", jsonl, jsonl_err);
    // JSON Lines alone refuses names that only differ in bytes JSON cannot hold.
    if (json_status != status && !(json_status == 2 && jsonl_err.find("(as JSON)") != std::string::npos))
        std::abort();
    const long rows = csv_rows(input);
    if (rows <= 0 && status != 2) std::abort();  // not CSV, or no header
    if (status == 2) return 0;
    if (status != 0 && status != 1) std::abort();
    // And the CSV output is CSV again: its header and the same number of rows.
    if (csv_rows(csv) != rows) std::abort();
    if (json_status == 2) return 0;

    // One JSON object per data row, with an error exactly where the status says.
    std::istringstream lines(jsonl);
    long records = 0;
    bool refused = false;
    for (std::string line; std::getline(lines, line); ++records) {
        const nlohmann::json row = nlohmann::json::parse(line, nullptr, false);
        if (!row.is_object() || !row.contains("error")) std::abort();
        refused = refused || !row["error"].is_null();
    }
    if (records != rows - 1 || refused != (status == 1)) std::abort();
    return 0;
}
