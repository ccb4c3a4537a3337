#include "records/messages.h"

#include <libintl.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <system_error>

namespace records {

namespace {

constexpr const char* kDomain = "brixo95";

std::filesystem::path catalogue_dir() {
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    for (const char* relative : {"share/locale", "../share/locale"}) {
        const std::filesystem::path dir = program.parent_path() / relative;
        if (std::filesystem::exists(dir / "de/LC_MESSAGES/brixo95.mo", ec)) return dir.lexically_normal();
    }
    return {};
}

}  // namespace

void start_messages() {
    std::setlocale(LC_MESSAGES, "");
    std::setlocale(LC_CTYPE, "");
    const std::filesystem::path dir = catalogue_dir();
    if (!dir.empty()) bindtextdomain(kDomain, dir.c_str());
    bind_textdomain_codeset(kDomain, "UTF-8");
}

const char* tr(const char* english) { return dgettext(kDomain, english); }

std::string tr(const char* english, std::initializer_list<std::string_view> args) {
    std::string out = tr(english);
    std::size_t k = 1;
    for (std::string_view arg : args) {
        const std::string mark = "{" + std::to_string(k++) + "}";
        for (std::size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + arg.size()))
            out.replace(at, mark.size(), arg);
    }
    return out;
}

brixo95::Language message_language() {
    // The catalogue's own entry for the language it speaks.
    return std::string_view(tr("en")) == "de" ? brixo95::Language::german : brixo95::Language::english;
}

}  // namespace records
