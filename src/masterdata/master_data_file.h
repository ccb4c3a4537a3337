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

// Reads the 18 values whatever the line breaks (a byte order mark at the start skipped);
// nullopt when the file is damaged: too few values, a value that is not a finite number
// where a number stands, a rate or amount too wide for its settings field, an unterminated
// quote, a quote inside an unquoted name, a name longer than 255 bytes. Numbers are read
// to the 16 significant digits a save writes, so every record read saves and reads back
// unchanged.
std::optional<MasterData> parse_master_data(std::string_view bytes);

// A settings file read as the start-up reads it: no record when the file is missing
// (`missing`), damaged, unreadable or anything but a regular file. Never blocks.
struct MasterDataFile {
    std::optional<MasterData> record;
    bool missing = false;
    int read_error = 0;  // errno when the file (or, with `missing`, its path) could not be read
};
MasterDataFile read_master_data_file(const std::filesystem::path& path);

// Start-up: fills p.master from Stamm.dat in the working folder. A missing file raises
// error 53, a damaged or unreadable one error 62, as does anything but a regular file.
void load_master_data(Program& p);

// Replaces Stamm.dat (temporary file and rename); a failure raises the disk error code
// (70 write-protected, 61 disk full, 71, 72) and leaves the old file as it was.
void save_master_data(Program& p);

std::filesystem::path master_data_path(const Program& p);
