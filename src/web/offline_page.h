#pragma once
// brixo95 page: the page that computes in the browser alone, written into a folder.
#include "cli/command_line.h"
#include "cli/serve.h"

namespace web {

// Writes the page's files into the folder with the settings embedded: index.html, its
// scripts and style sheet, the core's module. Status 2 with a message when the program
// was built without the module, or the settings or a file cannot be had.
int write_offline_page(const cli::PageOptions& options, cli::Io& io);

}  // namespace web
