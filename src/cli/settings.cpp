#include "cli/settings.h"

#include <fstream>

#include "cli/commands.h"
#include "masterdata/master_data_file.h"

namespace fs = std::filesystem;

namespace cli {

namespace {

constexpr std::size_t kMaxFileBytes = 1 << 20;  // far more than any real settings file

}  // namespace

MasterData load_settings(const std::optional<fs::path>& file) {
    const fs::path path = file.value_or("Stamm.dat");
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (!fs::exists(st))
        throw Failure(file ? "no settings: " + path.string() + " does not exist"
                           : "no settings: Stamm.dat is not in the current folder (give --stamm FILE, "
                             "or start a working folder with brixo95 --init)");
    if (!fs::is_regular_file(st)) throw Failure("no settings: " + path.string() + " is not a regular file");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Failure("no settings: " + path.string() + " cannot be opened");
    std::string bytes(kMaxFileBytes, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) throw Failure("no settings: " + path.string() + " cannot be read");
    const std::optional<MasterData> m = parse_master_data(bytes);
    if (!m) throw Failure("no settings: " + path.string() + " is damaged (not the two lines of 11 and 7 values the program reads)");
    return *m;
}

}  // namespace cli
