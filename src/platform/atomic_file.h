#pragma once
// Files are replaced by writing a temporary file beside them and renaming it over the old
// one, so a failed or interrupted write never leaves a damaged file behind.
#include <filesystem>
#include <string_view>

#include <sys/types.h>

namespace atomic_file {

// Returns 0 on success or the classic error code of the failure: 70 write-protected or
// access denied, 61 disk full, 71 the folder is gone, 72 any other disk error.
// The temporary file gets a name of its own, created exclusively and never through a link,
// so a file planted under any name cannot be written or wait on the save, and two programs
// saving at once each write a whole file. It takes the old file's permission bits and is
// on the disk before the rename. When `file` is a symbolic link, the file it points to is
// replaced and the link stays. A folder, FIFO or device there is left alone (72).
int replace(const std::filesystem::path& file, std::string_view bytes);

// The classic error code of an errno value, as replace() returns them.
int code_of(int errno_value);

// Test seam: the next `times` calls of replace() fail with `code` after writing part of
// the temporary file (as a full disk would), leaving the old file untouched.
void inject_fault(int code, int times = 1);

// A file being written in `folder` that has no name until it is whole: an unnamed file
// (O_TMPFILE), so that not even a killed program leaves it behind; where the file system
// has none, a hidden name of its own, created exclusively. Unless it is given its name it
// is gone with the object. Failures throw std::system_error.
class Temporary {
public:
    // `hint` goes into a hidden name, so that one found after a crash says whose it was.
    Temporary(const std::filesystem::path& folder, std::string_view hint, mode_t mode);
    ~Temporary();
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    int fd() const { return fd_; }
    // A name to open it by, for a writer that opens its file itself: its descriptor's in
    // /proc/self/fd, else a hidden one beside it, given on first asking.
    const std::filesystem::path& path();
    // On the disk, then named `target` if no file has that name: false when one has
    // (nothing changed then).
    bool link_new(const std::filesystem::path& target);
    // On the disk, then renamed over `target`.
    void rename_over(const std::filesystem::path& target);

private:
    bool name_at(const std::filesystem::path& name);
    void give_name();
    void sync();

    std::filesystem::path folder_;
    std::string hint_;
    std::filesystem::path named_;    // its hidden name, once it has one
    std::filesystem::path open_by_;  // its name in /proc/self/fd
    int fd_ = -1;
};

}  // namespace atomic_file
