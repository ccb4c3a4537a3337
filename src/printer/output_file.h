#pragma once
// Where a command's output goes (-o NAME, --prn NAME): every writer of the command line
// opens its file here, so that all of them treat a name alike.
//
//  - No file of that name, or a regular file: the output is written to a temporary file
//    beside it and takes its place only when it is whole, with the replaced file's mode
//    (and owner, where that can be kept). A failed or interrupted run leaves the old file
//    as it was and no temporary.
//  - A device or FIFO: written through, as the shell's > writes it (-o /dev/null,
//    -o /dev/stdout); nothing is replaced.
//  - A symbolic link is followed only when it has the owner of the file it ends at (the
//    kernel's protected_symlinks rule); a link to a device or FIFO also when root owns
//    it, as root owns /dev/stdout; the kernel's links in /proc/self/fd, which name what
//    the program has open, are passed over. The file at the end is replaced and the link
//    stays a link. Any other link is refused, and so is a folder or a socket.
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace output_file {

// The output cannot be made or written; the message names it.
struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Output {
public:
    // Decides what `name` is and opens it: a FIFO's open waits for its reader, as the
    // shell's does. Throws Error.
    explicit Output(const std::filesystem::path& name);
    // Not committed: the temporary goes, an old file stays as it was.
    ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    const std::filesystem::path& name() const;
    // A device or FIFO, whose bytes go out as they are written.
    bool through() const;
    // Where the bytes go: the temporary file, or the device.
    int fd() const;
    // Buffered writes to fd(); a write that fails throws Error.
    std::ostream& stream();
    // A name for a writer that opens its file itself (the workbook library, the printer
    // port): the temporary's; for a device or FIFO a scratch file whose bytes commit()
    // sends there.
    const std::filesystem::path& file();
    // The output whole at its name. Throws Error.
    void commit();

private:
    struct State;
    std::unique_ptr<State> s_;
};

// All of `size` bytes to `fd` (a write cut short goes on, EINTR is retried); false when
// a write failed, errno saying why.
bool write_all(int fd, const void* bytes, std::size_t size);

// A file of the program's own in the temporary folder, gone with the object: for bytes a
// writer makes by name that are read back (sent to standard output, put into a PDF).
class Scratch {
public:
    Scratch();  // throws Error
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const std::filesystem::path& path() const;
    // Hands its bytes to `put` piece by piece; false when `put` was.
    bool send(const std::function<bool(const char*, std::size_t)>& put) const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace output_file
