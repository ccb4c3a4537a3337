// brixo95 --init: a working folder started from the installed Stamm.dat and BEDIENUNG.DOC.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

#include "cli/commands.h"
#include "cli/init.h"
#include "cli/version.h"

namespace fs = std::filesystem;

namespace cli {

namespace {

constexpr const char* kShippedFiles[] = {"Stamm.dat", "BEDIENUNG.DOC"};

// Written beside the program by its build; holds the source tree's path.
constexpr const char* kBuildTreeMarker = "brixo95-build-tree";

// What a taken name is when the program could not read it as its file; null when it is
// free, a regular file or a link (to a file, or to nothing: the user's to mend).
const char* unusable_kind(const fs::path& file) {
    std::error_code ec;
    const fs::file_status own = fs::symlink_status(file, ec);
    if (ec || own.type() == fs::file_type::not_found) return nullptr;
    switch (fs::status(file, ec).type()) {
        case fs::file_type::regular: return nullptr;
        case fs::file_type::directory: return "a folder";
        case fs::file_type::fifo: return "a FIFO";
        case fs::file_type::socket: return "a socket";
        case fs::file_type::block:
        case fs::file_type::character: return "a device";
        case fs::file_type::not_found: return nullptr;
        default: return "not a regular file";
    }
}

bool has_shipped_files(const fs::path& dir) {
    std::error_code ec;
    for (const char* name : kShippedFiles)
        if (!fs::is_regular_file(dir / name, ec)) return false;
    return true;
}

std::string read_regular_file(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) throw Failure(file.string() + " is not a regular file");
    std::ifstream in(file, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) throw Failure(file.string() + " could not be read");
    return bytes;
}

bool write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return ::fsync(fd) == 0;
}

mode_t file_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The whole file appears under its name or not at all, and nothing already there (a
// file, a link, a dangling link) is ever replaced: written under a unique name first, then
// hard-linked to its own name, which fails when the name exists.
bool create_new_file(const fs::path& to, const std::string& bytes) {
    std::string temp = (to.parent_path() / ".brixo95-init-XXXXXX").string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) throw Failure(to.parent_path().string() + ": " + std::strerror(errno));
    const bool written = ::fchmod(fd, file_mode()) == 0 && write_all(fd, bytes);
    const int close_status = ::close(fd);
    if (!written || close_status != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        throw Failure(to.string() + " could not be written: " + std::strerror(error));
    }
    const int linked = ::link(temp.c_str(), to.c_str());
    const int error = errno;
    ::unlink(temp.c_str());
    if (linked == 0) return true;
    if (error == EEXIST) return false;
    throw Failure(to.string() + " could not be created: " + std::strerror(error));
}

}  // namespace

fs::path installed_data_folder(const fs::path& executable) {
    // A program in its build tree has the marker beside it, naming the source tree.
    std::ifstream marker(executable.parent_path() / kBuildTreeMarker);
    std::string source;
    if (marker && std::getline(marker, source) && !source.empty()) return fs::path(source) / "data";
    const fs::path beside = executable.parent_path().parent_path() / "share" / "brixo95";
    if (has_shipped_files(beside)) return beside;
    return installed_data_dir;
}

fs::path running_executable() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self;
}

void init_working_folder(const fs::path& from, const fs::path& to, std::ostream& out) {
    if (!has_shipped_files(from))
        throw Failure("no installed Stamm.dat and BEDIENUNG.DOC in {1}", {from.string()});
    // A name taken by anything the program cannot read as a file (a folder, a FIFO) is
    // the user's too, but it makes the folder useless for work.
    for (const char* name : kShippedFiles)
        if (const char* kind = unusable_kind(to / name))
            throw Failure(name + std::string(" in ") + to.string() + " is " + kind +
                          ", not a file: this folder cannot be used as a working folder");
    for (const char* name : kShippedFiles) {
        std::error_code ec;
        const fs::path target = to / name;
        // A name already taken is the user's.
        if (fs::symlink_status(target, ec).type() != fs::file_type::not_found && !ec) {
            out << name << ": already in " << to.string() << ", left as it is\n";
            continue;
        }
        if (create_new_file(target, read_regular_file(from / name)))
            out << name << ": copied from " << from.string() << " to " << to.string() << '\n';
        else
            out << name << ": already in " << to.string() << ", left as it is\n";
    }
}

void add_init_command(CLI::App& app, Io& io) {
    app.add_flag_callback(
        "--init",
        [&io] {
            init_working_folder(installed_data_folder(running_executable()), fs::current_path(), io.out);
            io.status = status_ok;
            io.ran = true;
        },
        "Copy the installed Stamm.dat and BEDIENUNG.DOC into the current folder (an existing "
        "file is never overwritten) and exit");
}

}  // namespace cli
