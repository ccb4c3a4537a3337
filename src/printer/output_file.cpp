/*
 * Puts a command's output at its name only once it is whole, or passes it straight to a device or
 * FIFO. The constructor of Output settles through decide() whether the name is created, replaced
 * or written through, and the later steps follow that Decision. Bytes reach the temporary or the
 * device through fd(), stream() or file(). commit() must come last: it flushes the stream, then
 * either sends the scratch bytes on or gives the temporary its name, provided that name has not
 * changed meanwhile.
 */
#include "printer/output_file.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <streambuf>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/atomic_file.h"

namespace output_file {

namespace {

namespace fs = std::filesystem;

std::string said(const fs::path& name) { return "the output " + name.string(); }

[[noreturn]] void fail(const fs::path& name, const std::string& what, int e = errno) {
    throw Error(said(name) + " " + what + ": " + std::strerror(e));
}

bool is_device(mode_t mode) { return S_ISCHR(mode) || S_ISBLK(mode) || S_ISFIFO(mode); }

// Bytes to a descriptor in large pieces; a failed write throws.
class FdBuf : public std::streambuf {
public:
    FdBuf(int fd, const fs::path& name) : fd_(fd), name_(name), buffer_(std::size_t{1} << 16) {
        setp(buffer_.data(), buffer_.data() + buffer_.size());
    }

protected:
    int_type overflow(int_type c) override {
        drain();
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        // A piece that leaves room is copied; a larger one goes out directly, after drain() has
        // sent the older bytes so that the order holds.
        if (n < epptr() - pptr()) {
            std::memcpy(pptr(), s, static_cast<std::size_t>(n));
            pbump(static_cast<int>(n));
            return n;
        }
        drain();
        if (!write_all(fd_, s, static_cast<std::size_t>(n))) fail(name_, "cannot be written");
        return n;
    }
    int sync() override {
        drain();
        return 0;
    }

private:
    void drain() {
        const std::size_t n = static_cast<std::size_t>(pptr() - pbase());
        // The buffer is marked empty before the write, so bytes whose write threw are not sent
        // again by a later flush.
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        if (n > 0 && !write_all(fd_, buffer_.data(), n)) fail(name_, "cannot be written");
    }

    int fd_;
    fs::path name_;
    std::vector<char> buffer_;
};

// What a name is, decided before a byte is written.
struct Decision {
    // At commit, create needs the name still free and replace needs the file in `old` still there;
    // through has no temporary.
    enum Kind { create, replace, through } kind;
    fs::path target;   // the file to create or replace (a link's end), or the device's name
    struct stat old {};  // the file replaced
};

// The links from `name` on, each one's owner, and the path where they end when that is a
// path (a link of /proc/self/fd may name a pipe). The kernel's links in /proc name what
// the program has open already: they are no one's to plant, and are passed over.
struct Chain {
    std::vector<uid_t> owners;
    fs::path end;
};

bool in_proc(const fs::path& link) {
    struct statfs fs {};
    return ::statfs(link.parent_path().empty() ? "." : link.parent_path().c_str(), &fs) == 0 &&
           fs.f_type == PROC_SUPER_MAGIC;
}

Chain links_from(const fs::path& name) {
    Chain c;
    fs::path p = name;
    // Only the last part of each path is examined, not links among its folders. The bound ends the
    // walk should the links form a loop.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        if (!in_proc(p)) c.owners.push_back(st.st_uid);
        std::error_code ec;
        const fs::path to = fs::read_symlink(p, ec);
        if (ec) break;
        // A relative link counts from its own folder: a/b pointing to ../c gives a/../c.
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    c.end = p;
    return c;
}

Decision through_link(const fs::path& name) {
    struct stat end {};
    if (::stat(name.c_str(), &end) != 0)
        throw Error(said(name) + " is a symbolic link to nothing (" + std::strerror(errno) + "): it is not followed");
    const Chain chain = links_from(name);
    for (uid_t owner : chain.owners) {
        // For a file of user 1000, a link of user 1000 passes, while links of user 1001 or of root
        // are refused. Were the end a device, root's link would pass too.
        const bool root_to_device = owner == 0 && is_device(end.st_mode);
        if (owner != end.st_uid && !root_to_device)
            throw Error(said(name) + " is a symbolic link of user " + std::to_string(owner) +
                        " to a file of user " + std::to_string(end.st_uid) + ": it is not followed");
    }
    if (is_device(end.st_mode)) return {Decision::through, name, {}};
    // The walk must have ended at the very file stat() found. It does not for a /proc link to a
    // deleted file, which has no path left to replace.
    struct stat at {};
    if (!S_ISREG(end.st_mode) || ::lstat(chain.end.c_str(), &at) != 0 || at.st_dev != end.st_dev ||
        at.st_ino != end.st_ino)
        throw Error(said(name) + " is a symbolic link to something other than a file, a device or a FIFO: it is not followed");
    return {Decision::replace, chain.end, end};
}

Decision decide(const fs::path& name) {
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0) {
        if (errno == ENOENT) return {Decision::create, name, {}};
        fail(name, "cannot be made");
    }
    if (S_ISLNK(st.st_mode)) return through_link(name);
    if (S_ISREG(st.st_mode)) return {Decision::replace, name, st};
    if (is_device(st.st_mode)) return {Decision::through, name, {}};
    throw Error(said(name) + (S_ISDIR(st.st_mode) ? " is a folder" : " is neither a file nor a device or FIFO"));
}

}  // namespace

bool write_all(int fd, const void* bytes, std::size_t size) {
    const char* data = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        // A write cut short goes on from there: of 100 bytes with 60 written, the next call gets
        // the last 40. A result of 0 counts as failure, as retrying could loop for ever.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

struct Scratch::State {
    atomic_file::Temporary file;
    State() : file(fs::temp_directory_path(), "brixo95", 0600) { file.path(); }
};

Scratch::Scratch() {
    try {
        s_ = std::make_unique<State>();
    } catch (const std::system_error& e) {
        throw Error(std::string("no temporary file: ") + std::strerror(e.code().value()));
    }
}

Scratch::~Scratch() = default;

const fs::path& Scratch::path() const { return s_->file.path(); }

bool Scratch::send(const std::function<bool(const char*, std::size_t)>& put) const {
    // From its start, as a writer that opened it by name left it.
    const int fd = s_->file.fd();
    std::vector<char> piece(std::size_t{1} << 16);
    for (off_t at = 0;;) {
        // pread takes its own offset, so the descriptor's position neither matters nor moves. A
        // read error gives false, just as a refusal from `put` does.
        const ssize_t n = ::pread(fd, piece.data(), piece.size(), at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (!put(piece.data(), static_cast<std::size_t>(n))) return false;
        at += n;
    }
}

struct Output::State {
    fs::path name;
    Decision decision;
    std::optional<atomic_file::Temporary> temporary;  // the new file
    std::optional<Scratch> scratch;                   // a device's bytes made by name
    int device = -1;
    // Declared before the stream that points to it, so it is destroyed after it. Neither writes
    // leftover bytes when destroyed; that needs the flush in commit().
    std::unique_ptr<FdBuf> buffer;
    std::unique_ptr<std::ostream> stream;
};

Output::Output(const fs::path& name) : s_(std::make_unique<State>()) {
    s_->name = name;
    s_->decision = decide(name);
    const Decision& d = s_->decision;
    if (d.kind == Decision::through) {
        // Without O_CREAT, a name gone since decide() gives an error, not a new file. The open is
        // repeated because a signal can cut short the wait for a FIFO's reader.
        do s_->device = ::open(name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        while (s_->device < 0 && errno == EINTR);
        if (s_->device < 0) fail(name, "cannot be opened");
        // The name may have come to mean something else between decide() and open(), so the open
        // descriptor is checked again before a byte is written.
        struct stat st {};
        if (::fstat(s_->device, &st) != 0 || !is_device(st.st_mode))
            throw Error(said(name) + " changed while it was opened: it is left as it is");
        return;
    }
    try {
        // In the target's own folder, since linking and renaming work only within one file system.
        s_->temporary.emplace(d.target.parent_path(), d.target.filename().string(), 0666);
    } catch (const std::system_error& e) {
        fail(name, "cannot be made", e.code().value());
    }
    if (d.kind == Decision::replace) {
        // As the file it replaces; set-id bits only where its owner could be kept.
        const int fd = s_->temporary->fd();
        // Owner first, because changing it can clear the set-id bits. If it cannot be kept, an old
        // mode of 04755 becomes 0755.
        const bool owned = ::fchown(fd, d.old.st_uid, d.old.st_gid) == 0;
        if (::fchmod(fd, d.old.st_mode & (owned ? 07777 : 0777)) != 0) fail(name, "cannot be made");
    }
}

Output::~Output() {
    if (s_->device >= 0) ::close(s_->device);
}

const fs::path& Output::name() const { return s_->name; }

bool Output::through() const { return s_->device >= 0; }

int Output::fd() const { return through() ? s_->device : s_->temporary->fd(); }

std::ostream& Output::stream() {
    if (!s_->stream) {
        s_->buffer = std::make_unique<FdBuf>(fd(), s_->name);
        s_->stream = std::make_unique<std::ostream>(s_->buffer.get());
        // With badbit in the mask the stream rethrows the Error from FdBuf; otherwise it would
        // swallow it and only set the bit.
        s_->stream->exceptions(std::ios::badbit);
    }
    return *s_->stream;
}

const fs::path& Output::file() {
    if (through()) {
        if (!s_->scratch) s_->scratch.emplace();
        return s_->scratch->path();
    }
    try {
        return s_->temporary->path();
    } catch (const std::system_error& e) {
        fail(s_->name, "cannot be made", e.code().value());
    }
}

void Output::commit() {
    // The last bytes may still be in FdBuf and must be in the file before it gets its name.
    if (s_->stream) s_->stream->flush();
    const Decision& d = s_->decision;
    if (through()) {
        const int to = s_->device;
        if (s_->scratch && !s_->scratch->send([to](const char* data, std::size_t n) { return write_all(to, data, n); }))
            fail(s_->name, "cannot be written");
        return;
    }
    try {
        if (d.kind == Decision::create) {
            if (!s_->temporary->link_new(d.target))
                throw Error(said(s_->name) + " was made by another program meanwhile: it is left as it is");
            return;
        }
        struct stat now {};
        // Device and inode tell whether this is still the file decide() saw; lstat makes a link
        // put there since count as a change. The Error passes the catch below, which takes system
        // errors only.
        if (::lstat(d.target.c_str(), &now) != 0 || now.st_dev != d.old.st_dev || now.st_ino != d.old.st_ino)
            throw Error(said(s_->name) + " changed while it was written: it is left as it is");
        s_->temporary->rename_over(d.target);
    } catch (const std::system_error& e) {
        fail(s_->name, "cannot be written", e.code().value());
    }
}

}  // namespace output_file
