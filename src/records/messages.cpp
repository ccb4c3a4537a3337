/*
 * Gives the program's texts in the user's language or in both languages at once. tr() asks
 * gettext, which answers in German only after start_messages() has set the locale and bound the
 * catalogue; message() instead looks the English text up in a map this code reads from the same
 * .mo file, whatever the locale. Both find the file through catalogue_dir() and fill in the
 * arguments after the translation.
 */
#include "records/messages.h"

#include <libintl.h>
#include <optional>
#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>
#include <unordered_map>

namespace records {

namespace {

constexpr const char* kDomain = "brixo95";

// Tried relative to the running program: for /opt/x/bin/prog first /opt/x/bin/share/locale, then
// /opt/x/share/locale. Empty when the link cannot be read or neither folder holds the German
// catalogue.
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

// {1}, {2}, ... in `text` replaced by the arguments.
std::string fill(std::string out, std::span<const std::string_view> args) {
    std::size_t k = 1;
    for (std::string_view arg : args) {
        const std::string mark = "{" + std::to_string(k++) + "}";
        // The search goes on behind the inserted argument, so an argument that holds its own mark
        // does not loop forever.
        for (std::size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + arg.size()))
            out.replace(at, mark.size(), arg);
    }
    return out;
}

// The German catalogue as msgfmt compiled it (GNU .mo: a magic number, the count, then the
// offsets of a table of originals and of translations, each entry a length and an offset).
// Empty where there is none or it is damaged: the messages are then English.
std::unordered_map<std::string, std::string> read_german_catalogue() {
    std::unordered_map<std::string, std::string> out;
    const std::filesystem::path dir = catalogue_dir();
    if (dir.empty()) return out;
    std::ifstream in(dir / "de/LC_MESSAGES/brixo95.mo", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // UINT64_MAX stands for "outside the file"; no 32-bit word can equal it. memcpy because an
    // offset need not be aligned.
    auto word = [&](std::size_t at, bool swapped) -> std::uint64_t {
        if (at + 4 > bytes.size()) return UINT64_MAX;
        std::uint32_t w;
        std::memcpy(&w, bytes.data() + at, 4);
        return swapped ? __builtin_bswap32(w) : w;
    };
    const std::uint64_t magic = word(0, false);
    // The second number is the first with its bytes reversed: such a file has the other byte order
    // and every later word is swapped. An empty or unreadable file ends here too.
    if (magic != 0x950412deU && magic != 0xde120495U) return out;
    const bool swapped = magic == 0xde120495U;
    const std::uint64_t n = word(8, swapped), originals = word(12, swapped), translations = word(16, swapped);
    if (n == UINT64_MAX || originals == UINT64_MAX || translations == UINT64_MAX) return out;
    auto text = [&](std::uint64_t table, std::uint64_t k) -> std::optional<std::string_view> {
        // With the table at 28, entry 2 has its length at 44 and its offset at 48. The sums are
        // made in 64 bits, so they cannot wrap past the check.
        const std::uint64_t length = word(table + 8 * k, swapped), at = word(table + 8 * k + 4, swapped);
        if (length == UINT64_MAX || at == UINT64_MAX || at + length > bytes.size()) return std::nullopt;
        return std::string_view(bytes).substr(at, length);
    };
    for (std::uint64_t k = 0; k < n; ++k) {
        const auto english = text(originals, k), german = text(translations, k);
        // One entry out of bounds drops the whole catalogue, not just that message.
        if (!english || !german) return {};
        // The empty original is the catalogue's header entry, not a message.
        if (!english->empty()) out.emplace(*english, *german);
    }
    return out;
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

std::string tr(const char* english, std::span<const std::string_view> args) { return fill(tr(english), args); }

brixo95::Language message_language() {
    // The catalogue's own entry for the language it speaks.
    return std::string_view(tr("en")) == "de" ? brixo95::Language::german : brixo95::Language::english;
}

const std::string& Message::in_user_language() const {
    return message_language() == brixo95::Language::german ? german : english;
}

Message message(const char* english, std::initializer_list<std::string_view> args) {
    // Read once, at the first call; later calls only look up.
    static const std::unordered_map<std::string, std::string> catalogue = read_german_catalogue();
    const auto found = catalogue.find(english);
    const std::span<const std::string_view> all(args.begin(), args.size());
    // A text without a translation stands in English in both members.
    return {fill(english, all), fill(found == catalogue.end() ? english : found->second, all)};
}

// Braces evaluate left to right, so the copy is made before the move empties text.
Message untranslated(std::string text) { return {text, std::move(text)}; }

}  // namespace records
