/*
 * Writes a copy of the page that runs without a server: the compiled-in assets, plus a settings.js
 * carrying the settings as bytes. The WebAssembly core is looked for and the settings are loaded
 * before the folder is made, so a failure there leaves the disk untouched. Files are then written
 * one by one, and a later failure leaves the earlier ones in place. A records::Failure from any
 * step becomes a message on err and the failed status.
 */
#include "web/offline_page.h"

#include <filesystem>
#include <ostream>
#include <string>

#include "records/failure.h"
#include "records/settings.h"
#include "payroll/settings_file.h"
#include "printer/output_file.h"
#include "web/assets.h"

namespace web {

namespace {

namespace fs = std::filesystem;

// Nothing but its own files: no request anywhere, WebAssembly compiled but no eval.
constexpr const char* kPolicy =
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; "
    "style-src 'self'; img-src 'self'; connect-src 'none'; form-action 'none'; base-uri 'none'\">";

// The page's files: the name in the folder and the asset it is.
struct PageFile {
    const char* name;
    const char* asset;
};
constexpr PageFile kFiles[] = {{"index.html", "/"},           {"app.js", "/app.js"},         {"core.js", "/core.js"},
                               {"schema.js", "/schema.js"},   {"style.css", "/style.css"},   {"brixo95.js", "/brixo95.js"},
                               {"brixo95-wasm.js", "/brixo95-wasm.js"}, {"proof.js", "/proof.js"},
                               // the workbench's features
                               {"many.js", "/many.js"},       {"euro.js", "/euro.js"},       {"compare.js", "/compare.js"},
                               {"couple.js", "/couple.js"},   {"chart.js", "/chart.js"},     {"phone.js", "/phone.js"},
                               {"workbench.css", "/workbench.css"}, {"print.css", "/print.css"},
                               {"cases.js", "/cases.js"}, {"staff.js", "/staff.js"}, {"settings_panel.js", "/settings_panel.js"},
                               {"employer.js", "/employer.js"}};

// Replaces the first occurrence only and leaves the text as it is when the mark is absent.
void replace_mark(std::string& text, std::string_view mark, std::string_view with) {
    const std::size_t at = text.find(mark);
    if (at != std::string::npos) text.replace(at, mark.size(), with);
}

// Each file as every writer of the command line writes its -o target.
void write(const fs::path& file, std::string_view bytes) {
    // commit() comes last, after the flush, so an error while writing skips it. The error is
    // turned into a Failure because write_offline_page catches no other type.
    try {
        output_file::Output out(file);
        out.stream().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.stream().flush();
        out.commit();
    } catch (const output_file::Error& e) {
        throw records::Failure(e.what());
    }
}

}  // namespace

int write_offline_page(const std::string& folder_name, const std::optional<std::string>& stamm, std::istream& in,
                       std::ostream& out, std::ostream& err) {
    try {
        // This one asset stands for the whole core: without it the page could not compute in the
        // browser.
        if (!embedded_asset("/brixo95.js"))
            throw records::Failure("page: this program was built without the page's WebAssembly core (emscripten)");
        const brixo95::Settings m =
            records::load_settings(stamm ? std::optional<fs::path>(*stamm) : std::nullopt,
                                   [&in]() -> std::istream& { return in; });
        const fs::path folder(folder_name);
        std::error_code ec;
        // The error code keeps a failure from throwing a filesystem error past the catch below.
        // Its value is not read, because the next line tests what matters: whether the folder is
        // there, new or old.
        fs::create_directories(folder, ec);
        if (!fs::is_directory(folder)) throw records::Failure(folder_name + " is no folder and cannot be made one");
        for (const PageFile& f : kFiles) {
            std::string body(find_asset(f.asset)->body);
            // The string_view makes this a comparison of characters, not of pointers. Only the
            // index page has its marks filled in.
            if (f.asset == std::string_view("/")) {
                replace_mark(body, "<!--policy-->", kPolicy);
                // The settings come as a script file because the policy allows scripts from the
                // page's own files but no inline ones.
                replace_mark(body, "<!--settings-->", "<script src=\"settings.js\" defer></script>");
            }
            write(folder / f.name, body);
        }
        // The settings as the file holds them, read by the page's core.
        std::string settings = "// The settings of this page (the bytes of its Stamm.dat), written by brixo95 page.\nvar Brixo95Settings = [";
        bool first = true;
        // Writes the bytes as decimal numbers. The cast matters where char is signed: byte 0xE4
        // would otherwise come out as -28 instead of 228.
        for (const char byte : brixo95::settings_file_bytes(m)) {
            if (!first) settings += ',';
            settings += std::to_string(static_cast<unsigned char>(byte));
            first = false;
        }
        settings += "];\n";
        write(folder / "settings.js", settings);
        out << (folder / "index.html").string() << ": the page, computing in the browser alone\n";
        return records::status_ok;
    } catch (const records::Failure& e) {
        err << "brixo95: " << e.what() << '\n';
        return records::status_failed;
    }
}

}  // namespace web
