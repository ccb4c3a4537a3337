#pragma once
// The settings of a command: Stamm.dat of the current folder, or the file of --stamm.
#include <filesystem>
#include <optional>

#include "payroll/master_data.h"

namespace cli {

struct Io;

// Reads the file with the program's own reader and damaged-file rule, "-" standard input
// (which only one file of a command can be). Throws Failure when it is missing, not a
// regular file, unreadable or damaged.
payroll::MasterData load_settings(const std::optional<std::filesystem::path>& file, Io& io);

}  // namespace cli
