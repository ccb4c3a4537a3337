#pragma once
// Stamm.dat: two lines of 11 and 7 comma-separated values, CR LF after each.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "export.h"
#include "settings.h"
#include "types.h"

namespace brixo95 {

// The file's bytes for a record.
BRIXO95_API std::string settings_file_bytes(const Settings& m);

// Reads the 18 values whatever the line breaks (a byte order mark at the start skipped);
// nullopt when the file is damaged: too few values, a value that is not a finite number
// where a number stands, a rate or amount too wide for its settings field, an unterminated
// quote, a quote inside an unquoted name, a name longer than 255 bytes. Numbers are read
// to the 16 significant digits a save writes, so every record read saves and reads back
// unchanged.
BRIXO95_API std::optional<Settings> parse_settings(std::string_view bytes);

// A settings file read as the start-up reads it: no record when the file is missing
// (`missing`), damaged, unreadable or anything but a regular file. Never blocks.
struct SettingsFile {
    std::optional<Settings> record;
    bool missing = false;
    int read_error = 0;  // errno when the file (or, with `missing`, its path) could not be read
};
BRIXO95_API SettingsFile read_settings_file(const std::filesystem::path& path);

// The settings of a Stamm.dat; throws Error with the reason when there are none.
BRIXO95_API Settings read_settings(const std::filesystem::path& path);

}  // namespace brixo95
