/*
 * Reads the settings file, Stamm.dat unless another is named, and either returns its record or
 * throws a Failure that says why there is none.
 */
#include "cli/settings.h"

#include <cstring>

#include "cli/commands.h"
#include "payroll/settings_file.h"

namespace fs = std::filesystem;

namespace cli {

payroll::MasterData load_settings(const std::optional<fs::path>& file) {
    const fs::path path = file.value_or("Stamm.dat");
    const brixo95::SettingsFile read = brixo95::read_settings_file(path);
    // The order matters: an unreadable file is reported with the system's reason before the tests
    // for a missing or damaged one, and the record is dereferenced only after all three.
    if (read.read_error != 0)
        throw Failure("no settings: " + path.string() + " cannot be read: " + std::strerror(read.read_error));
    if (read.missing)
        throw Failure(file ? "no settings: " + path.string() + " does not exist"
                           : "no settings: Stamm.dat is not in the current folder (give --stamm FILE, "
                             "or start a working folder with brixo95 --init)");
    if (!read.record)
        throw Failure("no settings: " + path.string() +
                      " is damaged (not the two lines of 11 and 7 values the program reads, or not a regular file)");
    return *read.record;
}

}  // namespace cli
