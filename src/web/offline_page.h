#pragma once
// brixo95 page: the page that computes in the browser alone, written into a folder.
#include <iosfwd>
#include <optional>
#include <string>

namespace web {

// Writes the page's files into `folder` with the settings of `stamm` (Stamm.dat of the
// current folder when none, "-" from `in`) embedded: index.html, its scripts and style
// sheet, the core's module. Status 2 with a message when the program was built without the
// module, or the settings or a file cannot be had.
int write_offline_page(const std::string& folder, const std::optional<std::string>& stamm, std::istream& in,
                       std::ostream& out, std::ostream& err);

}  // namespace web
