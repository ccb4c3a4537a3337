#pragma once
// Stamm.dat in the working folder: read at start-up, replaced by the settings screens.
// The file's format is the core's (payroll/settings_file.h).
#include <filesystem>

#include "payroll/master_data.h"
#include "payroll/settings_file.h"

namespace program {
struct Program;
}  // namespace program

namespace masterdata {

using MasterDataFile = brixo95::SettingsFile;
inline std::string format_master_data(const brixo95::Settings& m) { return brixo95::settings_file_bytes(m); }
inline std::optional<brixo95::Settings> parse_master_data(std::string_view bytes) { return brixo95::parse_settings(bytes); }
inline MasterDataFile read_master_data_file(const std::filesystem::path& path) { return brixo95::read_settings_file(path); }

// Start-up: fills p.master from Stamm.dat in the working folder. A missing file raises
// error 53, a damaged or unreadable one error 62, as does anything but a regular file.
void load_master_data(program::Program& p);

// Replaces Stamm.dat (temporary file and rename); a failure raises the disk error code
// (70 write-protected, 61 disk full, 71, 72) and leaves the old file as it was.
void save_master_data(program::Program& p);

std::filesystem::path master_data_path(const program::Program& p);

}  // namespace masterdata
