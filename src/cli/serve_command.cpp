// brixo95 serve: the calculation as a JSON API and a page in the browser. The server
// itself lives in web/, which links this layer; main hands it over through Io::serve.
#include <CLI/CLI.hpp>
#include <clocale>

#include "cli/commands.h"
#include "cli/serve.h"

namespace cli {

void add_serve_command(CLI::App& app, Io& io) {
    // Shared with the callback, which runs after this function has returned; the parser writes
    // into the same object.
    auto o = std::make_shared<ServeOptions>();
    CLI::App* serve = app.add_subcommand("serve", "Serve the calculation as a JSON API and a page for the browser");
    serve->add_option("--bind", o->bind, "Address to listen on (default 127.0.0.1; another one only when asked)");
    // The target is a 16 bit unsigned number, so the parser refuses a value such as 70000.
    serve->add_option("--port", o->port, "Port to listen on (default 8095; 0 takes a free one and says which)");
    serve->add_option("--stamm", o->stamm, "Settings file, - for standard input (default: Stamm.dat in the current folder), read once")
        ->type_name("FILE");
    serve->add_option("--allow-origin", o->allow_origin,
                      "Let pages of this origin (https://host:port, or *) use the API from the browser");
    // expected(1) takes one name per --host, so the words after it are not swallowed, and TakeAll
    // keeps the repeats: --host a --host b stores both.
    serve->add_option("--host", o->hosts,
                      "Answer requests for this name of the server too, beside localhost and its addresses (repeatable)")
        ->type_name("NAME")
        ->take_last()
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    serve->footer(
        "Open the page at the address it prints, e.g. http://127.0.0.1:8095/.\n"
        "API: POST /api/v1/calc (JSON object or array, or text/csv as calc takes it),\n"
        "  GET /api/v1/table?table=N&from=X&to=Y&format=csv|jsonl,\n"
        "  GET /api/v1/income-tax?income=X&splitting=0|1, GET /api/v1/settings, GET /healthz.\n"
        "The API has no authentication: bind to another address than loopback only behind\n"
        "something that guards it. Requests whose Host is not localhost, an address of the\n"
        "server or a --host NAME are refused (421).\n"
        "SIGINT and SIGTERM stop it after the requests in flight.\n"
        "Example:\n"
        "  brixo95 serve --stamm Stamm.dat --port 8095");
    // Runs during parsing, once the options are filled. `io` is captured by reference and must
    // outlive the app.
    serve->callback([&io, o] {
        // Tested before the call because main may leave the function unset; calling an empty one
        // would not give a readable message.
        if (!io.serve) throw Failure("serve is not built into this program");
        // The API's errors are English whatever the server's locale (its messages German).
        std::setlocale(LC_MESSAGES, "C");
        // The status is what the server returns when it ends. `ran` is set after that, so a server
        // that throws leaves it unchanged.
        io.status = io.serve(*o, io);
        io.ran = true;
    });
}

void add_page_command(CLI::App& app, Io& io) {
    // Held by the callback as well, as the options of serve are.
    auto o = std::make_shared<PageOptions>();
    CLI::App* page = app.add_subcommand("page", "Write the page that computes in the browser alone, with no server");
    // Required, so the parser reports a missing folder itself and the callback can rely on having
    // one.
    page->add_option("-o,--output", o->folder, "Folder for the page's files (made if missing; its files are replaced)")
        ->type_name("DIR")
        ->required();
    // Stays an empty optional when not given, which keeps "no file named" apart from a file named
    // by the user.
    page->add_option("--stamm", o->stamm, "Settings embedded in the page, - for standard input (default: Stamm.dat in the current folder)")
        ->type_name("FILE");
    page->footer(
        "Open DIR/index.html in the browser, from the disk or a USB stick: the page computes the\n"
        "net pay form, the income tax, the pension comparison and the tables with the program's\n"
        "own core, makes no network request, prints the result sheet through the browser and\n"
        "can load another Stamm.dat. Needs a program built with the page's WebAssembly core.\n"
        "Example:\n"
        "  brixo95 page -o Lohnrechner --stamm Stamm.dat");
    // Same order as for serve: check that the function is there, run it, then mark the command as
    // run.
    page->callback([&io, o] {
        if (!io.page) throw Failure("page is not built into this program");
        io.status = io.page(*o, io);
        io.ran = true;
    });
}

}  // namespace cli
