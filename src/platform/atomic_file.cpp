#include "platform/atomic_file.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/errors.h"

namespace atomic_file {
namespace {

namespace fs = std::filesystem;

int fault_code = 0;
int fault_times = 0;

int code_of(int e) {
    switch (e) {
        case EROFS:
        case EACCES:
        case EPERM: return err::WriteProtected;
        case ENOSPC:
#ifdef EDQUOT
        case EDQUOT:
#endif
        case EFBIG: return err::DiskFull;
        case ENOENT:
        case ENOTDIR: return err::DriveNotReady;
        default: return err::DiskError;
    }
}

// The file a chain of symbolic links ends at (a dangling link: the file it would create).
fs::path through_links(fs::path p) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        std::error_code ec;
        const fs::path to = fs::read_symlink(p, ec);
        if (ec) return p;
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    return p;
}

// A name nobody else is using at this moment: the process id tells programs apart, the
// random part tells the saves of one program (and of forked copies of it) apart.
std::string unique_suffix() {
    static std::mt19937_64 rng{std::random_device{}() ^
                               static_cast<std::uint64_t>(
                                   std::chrono::steady_clock::now().time_since_epoch().count())};
    char buf[48];
    std::snprintf(buf, sizeof buf, ".%ld.%012llx.tmp", static_cast<long>(::getpid()),
                  static_cast<unsigned long long>(rng() & 0xffffffffffffULL));
    return buf;
}

// Creates the temporary file beside `target`: exclusively, so neither a link nor a FIFO
// nor any other file of that name is ever opened.
int create_temporary(const fs::path& target, fs::path& temp) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = target;
        temp += unique_suffix();
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

int write_all(int fd, std::string_view bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return code_of(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// The rename is on the disk too once the folder is.
void sync_folder(const fs::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

void inject_fault(int code, int times) {
    fault_code = code;
    fault_times = times;
}

int replace(const fs::path& file, std::string_view bytes) {
    const fs::path target = through_links(file);
    fs::path temp;
    const int fd = create_temporary(target, temp);
    if (fd < 0) return code_of(errno);
    auto fail = [&](int code) {
        ::close(fd);
        ::unlink(temp.c_str());
        return code;
    };
    if (fault_times > 0) {  // simulated fault: half the bytes land, then the disk gives up
        --fault_times;
        if (::write(fd, bytes.data(), bytes.size() / 2) < 0) return fail(code_of(errno));
        return fail(fault_code);
    }
    struct stat old;
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
        ::fchmod(fd, old.st_mode & 07777) != 0)
        return fail(code_of(errno));
    if (const int code = write_all(fd, bytes)) return fail(code);
    if (::fsync(fd) != 0 && errno != EINVAL) return fail(code_of(errno));
    if (::close(fd) != 0) {
        const int code = code_of(errno);
        ::unlink(temp.c_str());
        return code;
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int code = code_of(errno);
        ::unlink(temp.c_str());
        return code;
    }
    sync_folder(target.parent_path());
    return 0;
}

}  // namespace atomic_file
