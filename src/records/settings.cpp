/*
 * Loads the settings from a file or, for the name "-", from standard input. Both ways return a
 * record only when it parsed whole, and otherwise throw a Failure that says whether the settings
 * were unreadable, missing or damaged.
 */
#include "records/settings.h"

#include <cstring>
#include <istream>

#include "records/failure.h"
#include "records/messages.h"
#include "payroll/settings_file.h"

namespace fs = std::filesystem;

namespace records {

namespace {

// 1,048,576 bytes.
constexpr std::size_t kMaxSettingsBytes = 1 << 20;

payroll::MasterData load_settings_file(const std::optional<fs::path>& file) {
    const fs::path path = file.value_or("Stamm.dat");
    const brixo95::SettingsFile read = brixo95::read_settings_file(path);
    if (read.read_error != 0)
        throw Failure("no settings: {1} cannot be read: {2}", {path.string(), std::strerror(read.read_error)});
    // A missing file the user named is reported by its name; without a name the message tells how
    // to give or create one.
    if (read.missing)
        throw Failure(file ? message("no settings: {1} does not exist", {path.string()})
                           : message("no settings: Stamm.dat is not in the current folder (give --stamm FILE, "
                                     "or start a working folder with brixo95 --init)"));
    if (!read.record)
        throw Failure("no settings: {1} is damaged (not the two lines of 11 and 7 values the program reads, or not "
                      "a regular file)",
                      {path.string()});
    return *read.record;
}

}  // namespace

payroll::MasterData load_settings(const std::optional<fs::path>& file,
                                  const std::function<std::istream&()>& standard_input) {
    // standard_input is called only for "-", so otherwise the stream is left alone.
    if (!file || *file != "-") return load_settings_file(file);
    std::istream& in = standard_input();
    // As much as the file reader takes from a file.
    std::string bytes(kMaxSettingsBytes, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Input shorter than the buffer sets eof and fail, which is the normal case; only bad() means
    // a read error. gcount() then cuts the buffer to what arrived.
    if (in.bad()) throw Failure("no settings: standard input cannot be read");
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    const std::optional<brixo95::Settings> record = brixo95::parse_settings(bytes);
    if (!record)
        throw Failure("no settings: the settings on standard input are damaged (not the two lines of 11 and 7 "
                      "values the program reads)");
    return *record;
}

}  // namespace records
