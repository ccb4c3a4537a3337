#include "cli/settings.h"

#include "cli/commands.h"
#include "masterdata/master_data_file.h"

namespace fs = std::filesystem;

namespace cli {

MasterData load_settings(const std::optional<fs::path>& file) {
    const fs::path path = file.value_or("Stamm.dat");
    MasterData m;
    switch (read_master_data_file(path, m)) {
        case SettingsFileFault::none: return m;
        case SettingsFileFault::missing:
            throw Failure(file ? "no settings: " + path.string() + " does not exist"
                               : "no settings: Stamm.dat is not in the current folder (give --stamm FILE, "
                                 "or start a working folder with brixo95 --init)");
        case SettingsFileFault::not_regular: throw Failure("no settings: " + path.string() + " is not a regular file");
        case SettingsFileFault::unreadable: throw Failure("no settings: " + path.string() + " cannot be read");
        case SettingsFileFault::damaged: break;
    }
    throw Failure("no settings: " + path.string() + " is damaged (not the two lines of 11 and 7 values the program reads)");
}

}  // namespace cli
