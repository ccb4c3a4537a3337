#pragma once
// Starting a working folder from the installed files.
#include <filesystem>
#include <iosfwd>

namespace cli {

// The source tree's data/ for a program in its build tree (told by a marker file beside
// it), share/brixo95 beside the executable's bin folder when it holds the shipped files,
// otherwise the folder of the configured install prefix.
std::filesystem::path installed_data_folder(const std::filesystem::path& executable);

std::filesystem::path running_executable();

// Copies Stamm.dat and BEDIENUNG.DOC from `from` into `to`, keeping any already there, and
// says for each what it did. Throws Failure, copying nothing, when `from` lacks them or
// a name in `to` is taken by something that is not a file (a folder, a FIFO); and when a
// copy fails.
void init_working_folder(const std::filesystem::path& from, const std::filesystem::path& to,
                         std::ostream& out);

}  // namespace cli
