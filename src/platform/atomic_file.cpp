#include "platform/atomic_file.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "platform/errors.h"

namespace atomic_file {
namespace {

namespace fs = std::filesystem;

int fault_code = 0;
int fault_times = 0;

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
    static thread_local std::mt19937_64 rng{std::random_device{}() ^
                               static_cast<std::uint64_t>(
                                   std::chrono::steady_clock::now().time_since_epoch().count())};
    char buf[48];
    std::snprintf(buf, sizeof buf, ".%ld.%012llx.tmp", static_cast<long>(::getpid()),
                  static_cast<unsigned long long>(rng() & 0xffffffffffffULL));
    return buf;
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

[[noreturn]] void fail(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

}  // namespace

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

void inject_fault(int code, int times) {
    fault_code = code;
    fault_times = times;
}

int replace(const fs::path& file, std::string_view bytes) {
    const fs::path target = through_links(file);
    // A folder, FIFO or device (also at the end of a link) is not ours to replace by a file.
    struct stat old;
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) return err::DiskError;
    try {
        Temporary temp(target.parent_path(), target.filename().string(), 0644);
        if (fault_times > 0) {  // simulated fault: half the bytes land, then the disk gives up
            --fault_times;
            if (::write(temp.fd(), bytes.data(), bytes.size() / 2) < 0) return code_of(errno);
            return fault_code;
        }
        if (exists && ::fchmod(temp.fd(), old.st_mode & 07777) != 0) return code_of(errno);
        if (const int code = write_all(temp.fd(), bytes)) return code;
        temp.rename_over(target);
    } catch (const std::system_error& e) {
        return code_of(e.code().value());
    }
    return 0;
}

Temporary::Temporary(const fs::path& folder, std::string_view hint, mode_t mode)
    : folder_(folder.empty() ? fs::path(".") : folder), hint_(hint) {
    fd_ = ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (fd_ >= 0) return;
    if (errno != EISDIR && errno != EOPNOTSUPP) fail("no file can be made in " + folder_.string());
    // No unnamed files here: a hidden name nobody else has, never through a link.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path name = folder_ / ("." + hint_ + unique_suffix());
        fd_ = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd_ >= 0) {
            named_ = name;
            return;
        }
        if (errno != EEXIST) break;
    }
    fail("no file can be made in " + folder_.string());
}

Temporary::~Temporary() {
    if (!named_.empty()) ::unlink(named_.c_str());
    if (fd_ >= 0) ::close(fd_);
}

bool Temporary::name_at(const fs::path& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    int r = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
    if (r != 0 && errno == ENOENT && ::access("/proc/self/fd", F_OK) != 0)
        r = ::linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
    if (r == 0) return true;
    if (errno == EEXIST) return false;
    fail(name.string() + " cannot be made");
}

void Temporary::give_name() {
    for (int attempt = 0; named_.empty(); ++attempt) {
        const fs::path name = folder_ / ("." + hint_ + unique_suffix());
        if (name_at(name)) named_ = name;
        else if (attempt > 100) fail("no free name in " + folder_.string());
    }
}

const fs::path& Temporary::path() {
    if (!named_.empty()) return named_;
    // An unnamed file is opened again through its descriptor, so that it stays unnamed.
    if (open_by_.empty()) {
        const fs::path self = "/proc/self/fd/" + std::to_string(fd_);
        if (::access(self.c_str(), W_OK) == 0) open_by_ = self;
        else give_name();
    }
    return named_.empty() ? open_by_ : named_;
}

void Temporary::sync() {
    if (::fsync(fd_) != 0 && errno != EINVAL) fail("the file cannot be written");
}

bool Temporary::link_new(const fs::path& target) {
    sync();
    if (named_.empty()) {
        if (!name_at(target)) return false;
    } else {
        if (::link(named_.c_str(), target.c_str()) != 0) {
            if (errno == EEXIST) return false;
            fail(target.string() + " cannot be made");
        }
        ::unlink(named_.c_str());
        named_.clear();
    }
    sync_folder(target.parent_path());
    return true;
}

void Temporary::rename_over(const fs::path& target) {
    sync();
    give_name();
    if (::rename(named_.c_str(), target.c_str()) != 0) fail(target.string() + " cannot be written");
    named_.clear();
    sync_folder(target.parent_path());
}

}  // namespace atomic_file
