#pragma once
// Stamm.dat: two lines of 11 and 7 comma-separated values, CR LF after each.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "payroll/master_data.h"

struct Program;

// The file's bytes for a record.
std::string format_master_data(const MasterData& m);

// Reads the 18 values whatever the line breaks; nullopt when the file is damaged (too few
// values, a value that is not a number where a number stands, an unterminated quote, a
// name longer than 255 bytes).
std::optional<MasterData> parse_master_data(std::string_view bytes);

// A settings file read for a caller outside the screens (the command line, the Python
// module) with the start-up's reader: a regular file, its first megabyte, the 18 values.
enum class SettingsFileFault { none, missing, not_regular, unreadable, damaged };
SettingsFileFault read_master_data_file(const std::filesystem::path& path, MasterData& out);

// Start-up: fills p.master from Stamm.dat in the working folder. A missing file raises
// error 53, a damaged or unreadable one error 62.
void load_master_data(Program& p);

// Replaces Stamm.dat (temporary file and rename); a failure raises the disk error code
// (70 write-protected, 61 disk full, 71, 72) and leaves the old file as it was.
void save_master_data(Program& p);

std::filesystem::path master_data_path(const Program& p);
