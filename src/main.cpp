/*
 * Starts the program, either as screens on the terminal or through the command line. main() hands
 * the command line three callbacks, for the screens, the web server and the offline page, and each
 * returns the exit status of its run.
 */
#include <cstdio>
#include <iostream>

#include "cli/command_line.h"
#include "cli/pdf_command.h"
#include "cli/serve.h"
#include "printer/pdf_writer.h"
#include "platform/terminal_console.h"
#include "program/program.h"
#include "shell/shell.h"
#include "web/offline_page.h"
#include "web/server.h"

namespace {

int run_screens(bool pdf_printouts) {
    if (pdf_printouts) {
        // Tried before the console is set up, so that a font problem is reported on the normal
        // terminal and no screen opens.
        try {
            vprinter::check_font();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "brixo95: --pdf: %s\n", e.what());
            return cli::status_failed;
        }
    }
    TerminalConsole console;
    program::Program program(console);
    vprinter::PrintoutArchive archive(program.folder);
    // Connected before the screens run, so that printouts made there reach the archive.
    if (pdf_printouts) cli::archive_printouts(program.printer, archive);
    const int status = shell::run_on_terminal(console, [&] { return shell::run_program(program); });
    if (!pdf_printouts) return status;
    // After the screens, on the normal terminal: the PDFs still being made, and those
    // that could not be.
    const int pdfs = cli::finish_printouts(archive, std::cerr);
    // A failure of the screens outweighs one of the PDFs.
    return status != 0 ? status : pdfs;
}

}  // namespace

int main(int argc, char** argv) {
    // Plain brixo95 is the screens; any argument is the command line.
    if (argc <= 1) return run_screens(false);
    return cli::run_command_line(
        argc, argv, [](const cli::Io& io) { return run_screens(io.pdf_printouts); },
        [](const cli::ServeOptions& o, cli::Io& io) {
            web::ServerOptions options;
            options.bind = o.bind;
            options.port = o.port;
            options.allow_origin = o.allow_origin;
            options.hosts = o.hosts;
            return web::serve(options, o.stamm, io.in, io.err);
        },
        [](const cli::PageOptions& o, cli::Io& io) { return web::write_offline_page(o.folder, o.stamm, io.in, io.out, io.err); });
}
