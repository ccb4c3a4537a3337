#include "platform/atomic_file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/errors.h"

namespace atomic_file {
namespace {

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

}  // namespace

void inject_fault(int code, int times) {
    fault_code = code;
    fault_times = times;
}

int replace(const std::filesystem::path& file, std::string_view bytes) {
    std::filesystem::path temp = file;
    temp += ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return code_of(errno);
    auto fail = [&](int code) {
        ::close(fd);
        ::unlink(temp.c_str());
        return code;
    };
    std::size_t done = 0;
    if (fault_times > 0) {  // simulated fault: half the bytes land, then the disk gives up
        --fault_times;
        if (::write(fd, bytes.data(), bytes.size() / 2) < 0) return fail(code_of(errno));
        return fail(fault_code);
    }
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(code_of(errno));
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 && errno != EINVAL) return fail(code_of(errno));
    if (::close(fd) != 0) {
        int code = code_of(errno);
        ::unlink(temp.c_str());
        return code;
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        int code = code_of(errno);
        ::unlink(temp.c_str());
        return code;
    }
    return 0;
}

}  // namespace atomic_file
