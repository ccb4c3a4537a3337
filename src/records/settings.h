#pragma once
// The settings of a face: Stamm.dat of the current folder, or the file it was given.
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>

#include "payroll/master_data.h"

namespace records {

// Reads the file with the program's own reader and damaged-file rule, "-" from the stream
// `standard_input` gives (asked for only then). Throws Failure when it is missing, not a
// regular file, unreadable or damaged.
payroll::MasterData load_settings(const std::optional<std::filesystem::path>& file,
                                  const std::function<std::istream&()>& standard_input);

}  // namespace records
