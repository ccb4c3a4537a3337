// The whole program on the headless console, fed an arbitrary key stream: it must consume
// its keys and end only through "Ende" or the error handler, never crash, never let an
// exception out of the dispatcher. Files and the printer go to a scratch folder. A cell
// outside 25 x 80 stops the run in the video memory itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/headless_console.h"
#include "platform/keys.h"
#include "program/program.h"
#include "shell/shell.h"

namespace {

constexpr std::size_t kMaxKeys = 4000;

const int kExtendedKeys[] = {key::Up,   key::Down, key::Left, key::Right, key::Ins, key::Del,
                             key::F3,   key::Home, key::End,  key::PgUp,  key::PgDn};

// One scratch folder per process, removed again at a normal exit.
struct ScratchFolder {
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("brixo_fuzz_" + std::to_string(::getpid()));
    ScratchFolder() { std::filesystem::create_directories(dir); }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

std::filesystem::path scratch() {
    static const ScratchFolder folder;
    return folder.dir;
}

void reset_folder(const std::filesystem::path& dir) {
    for (const char* f : {"Direkt.dat", "LPT1.PRN", "Stamm.dat.tmp", "Direkt.dat.tmp"})
        std::filesystem::remove(dir / f);
    std::ofstream(dir / "Stamm.dat", std::ios::binary)
        << "\"AOK\",13.4,\"BKK\",12.8,\"IKK\",13.2,\"DAK\",13.6,\"BEK\",13.5,1\r\n"
           "9,7,.15,1000,20,1,0\r\n";
    std::ofstream(dir / "BEDIENUNG.DOC", std::ios::binary) << "Bedienung\r\nZeile 2\r\n";
}

// "Ende" leaves a cleared screen in light grey on black.
bool ended_through_ende(const ui::TextScreen& s) {
    for (const Cell& c : s.video().cells)
        if (c.ch != ' ' || c.attr != 0x07) return false;
    return true;
}

// The error handler ends the program with one of its three messages on the screen.
bool ended_by_handler(const ui::TextScreen& s) {
    if (s.row_text(10, 10, 19) == "Es fehlen Dateien !") return true;
    const std::string hint = s.row_text(21, 3, 76);
    return hint.starts_with("Die Dateien sind nicht in Ordnung") || hint.starts_with("FEHLER NR ");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto dir = scratch();
    reset_folder(dir);
    HeadlessConsole con;
    con.set_polls_take_keys(true);
    // Bytes 0xF0 and up pick an extended key; a 0 byte is "no key" at a poll.
    for (std::size_t i = 0; i < size && i < kMaxKeys; ++i) {
        const std::uint8_t b = data[i];
        if (b >= 0xF0) con.push(kExtendedKeys[(b - 0xF0) % std::size(kExtendedKeys)]);
        else con.push(b);
    }
    program::Program p(con, dir);
    int status;
    try {
        status = shell::run_program(p);
    } catch (const KeyScriptEnded&) {
        return 0;  // the stream ran out: the normal end of a run
    }
    if (status == 0 ? !ended_through_ende(p.screen) : status != 1 || !ended_by_handler(p.screen))
        std::abort();
    return 0;
}
