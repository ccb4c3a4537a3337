/*
 * Feeds printer bytes in chunks through a VirtualPrinter into a PdfWriter and delivers the PDF as
 * a file, a stream or a string. The public functions differ in where the bytes come from and go
 * to; render() does the reading for them. For a file, render_pdf_file() fills a temporary, flushes
 * and syncs it, and returns a RenderedPdf that owns the descriptor and any temporary name. Only
 * then does replace() or link_new() give the PDF its final name.
 */
#include "printer/pdf_conversion.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vprinter {

namespace {

namespace fs = std::filesystem;
using Kind = ConversionError::Kind;
constexpr std::size_t kChunk = 1 << 16;

std::string quoted(const fs::path& p) { return "\"" + p.string() + "\""; }
std::string quoted(const std::string& name) { return "\"" + name + "\""; }

// Closes its descriptor on scope exit, also when an exception leaves the function; not copyable,
// as two owners would close it twice.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// write may take only part of the data, so the loop goes on from where it stopped. On false, a
// part may already be written.
bool write_all(int fd, const unsigned char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

mode_t new_file_mode() {
    // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives 0666
    // & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

std::string random_suffix() {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string s(8, 'x');
    // sizeof counts the literal's closing zero; without the - 1 it could land in the name and cut
    // it short.
    for (char& c : s) c = kLetters[rng() % (sizeof kLetters - 1)];
    return s;
}

fs::path folder_of(const fs::path& target) { return target.parent_path().empty() ? "." : target.parent_path(); }

// Reads [begin, end) of the input (a stream when `size` is not known) through the virtual
// printer into a PDF handed to `out`.
ConversionResult render(int in, const std::string& name, bool seekable, std::uintmax_t size,
                        const PdfWriter::Output& out, const ConversionOptions& options, const std::string& title) {
    // A stream is read to its end; a file from `begin` to `end`.
    const std::uintmax_t begin = std::min(options.begin, size);
    // Clipped so that begin <= end <= size: with 100 bytes, a begin of 150 becomes 100 and so does
    // end, which leaves nothing to read. For a stream, size is 0 and neither value is used.
    const std::uintmax_t end = std::clamp(options.end, begin, size);
    if (seekable && ::lseek(in, static_cast<off_t>(begin), SEEK_SET) < 0)
        throw ConversionError(Kind::Input, quoted(name) + " could not be read: " + std::strerror(errno));
    const auto stopped = [&] { return options.stop && options.stop(); };
    ConversionResult result;
    try {
        PdfWriter writer(out, options.form_lines, title);
        VirtualPrinter printer([&](const Page& page) { writer.page(page); }, options.form_lines);
        std::vector<char> chunk(kChunk);
        const std::uintmax_t limit = seekable ? end - begin : std::numeric_limits<std::uintmax_t>::max();
        std::uintmax_t done = 0;
        while (done < limit) {
            // Asked before each read, so a stop takes effect once the current piece of at most
            // kChunk (65536) bytes is done.
            if (stopped()) throw ConversionError(Kind::Interrupted, "interrupted, no PDF written");
            const auto want = static_cast<std::size_t>(std::min<std::uintmax_t>(kChunk, limit - done));
            const ssize_t n = ::read(in, chunk.data(), want);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw ConversionError(Kind::Input, quoted(name) + " could not be read: " + std::strerror(errno));
            if (n == 0) break;  // the end, or the file got shorter while it was read
            printer.feed(std::string_view(chunk.data(), static_cast<std::size_t>(n)));
            done += static_cast<std::uintmax_t>(n);
            if (options.progress) options.progress(printer.pages(), done, seekable ? limit : 0);
        }
        printer.finish();
        if (stopped()) throw ConversionError(Kind::Interrupted, "interrupted, no PDF written");
        result.pages = printer.pages();
        result.bytes = done;
        result.skipped = printer.skipped();
        // Tested before writer.finish(), so that a print without pages does not get as far as a
        // completed PDF.
        if (result.pages == 0)
            throw ConversionError(Kind::Empty, quoted(name) + " holds nothing that would have been printed, no PDF written");
        writer.finish();
    } catch (const ConversionError&) {
        // Passed on as it is: a ConversionError is itself a PdfError, and the next handler would
        // turn its kind into Output.
        throw;
    } catch (const PdfError& e) {
        throw ConversionError(Kind::Output, e.what());
    }
    return result;
}

// Output in pieces of kChunk, so that many small writes cost few system calls.
class BufferedOutput {
public:
    explicit BufferedOutput(int fd) : fd_(fd) { buffer_.reserve(kChunk); }
    bool put(const unsigned char* data, std::size_t n) {
        // Keeps the order as well as the limit: a piece of kChunk or more bypasses the buffer
        // below, so older bytes must be out first. With 10 bytes buffered and a piece of 65536,
        // the sum is above kChunk and the 10 are written before it.
        if (buffer_.size() + n > kChunk && !flush()) return false;
        if (n >= kChunk) return ok_ = write_all(fd_, data, n);
        buffer_.insert(buffer_.end(), data, data + n);
        return true;
    }
    bool flush() {
        // After an earlier failure the buffer is dropped unwritten and the answer is false.
        ok_ = ok_ && write_all(fd_, buffer_.data(), buffer_.size());
        buffer_.clear();
        return ok_;
    }

private:
    int fd_;
    bool ok_ = true;
    std::vector<unsigned char> buffer_;
};

}  // namespace

RenderedPdf::RenderedPdf(RenderedPdf&& o) noexcept : fd_(o.fd_), folder_(std::move(o.folder_)), named_(std::move(o.named_)) {
    // The source gives up descriptor and name; its destructor would otherwise close the file and
    // remove the temporary that now belong to the new object.
    o.fd_ = -1;
    o.named_.clear();
}

// A temporary name that replace() has not used up is removed; an unnamed file vanishes with its
// last descriptor unless it was linked.
RenderedPdf::~RenderedPdf() {
    if (!named_.empty()) ::unlink(named_.c_str());
    if (fd_ >= 0) ::close(fd_);
}

bool RenderedPdf::link_new(const fs::path& target) {
    int r = 0;
    if (!named_.empty()) {
        r = ::link(named_.c_str(), target.c_str());
    } else {
        // The /proc entry is a symlink that AT_SYMLINK_FOLLOW resolves to the unnamed file. Where
        // /proc is not there, the descriptor is linked directly with AT_EMPTY_PATH.
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        r = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW);
        if (r != 0 && errno == ENOENT && ::access("/proc/self/fd", F_OK) != 0)
            r = ::linkat(fd_, "", AT_FDCWD, target.c_str(), AT_EMPTY_PATH);
    }
    if (r == 0) return true;
    // link does not overwrite, so EEXIST means a taken name; replace() relies on this to try
    // another suffix.
    if (errno == EEXIST) return false;
    throw ConversionError(Kind::Output, quoted(target) + " could not be created: " + std::strerror(errno));
}

void RenderedPdf::replace(const fs::path& target) {
    struct stat old {};
    // Set before the rename, so that the PDF appears under the target's name with the old
    // permissions already on it.
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd_, old.st_mode & 07777);
    fs::path from = named_;
    if (from.empty()) {
        // An unnamed file cannot be renamed: it gets a hidden name beside the target first.
        for (int attempt = 0; from.empty(); ++attempt) {
            // In the target's own folder, as rename cannot cross file systems. It gives up after
            // 102 taken names (attempts 0 to 101).
            const fs::path name = folder_of(target) / ("." + target.filename().string() + "." + random_suffix());
            if (link_new(name)) from = name;
            else if (attempt > 100)
                throw ConversionError(Kind::Output, quoted(target) + " could not be created: no temporary name");
        }
        // From here on the destructor removes the hidden name should the rename fail.
        named_ = from;
    }
    if (::rename(from.c_str(), target.c_str()) != 0)
        throw ConversionError(Kind::Output, quoted(target) + " could not be created: " + std::strerror(errno));
    named_.clear();
}

RenderedPdf render_pdf_file(int input_fd, const std::string& input_name, const fs::path& folder,
                            const ConversionOptions& options, ConversionResult& result) {
    struct stat st {};
    if (::fstat(input_fd, &st) != 0)
        throw ConversionError(Kind::Input, quoted(input_name) + " could not be read: " + std::strerror(errno));
    RenderedPdf pdf;
    pdf.folder_ = folder;
    pdf.fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (pdf.fd_ < 0 && (errno == EISDIR || errno == EOPNOTSUPP)) {
        // The file system has no unnamed files: a hidden named one, removed on the way out.
        std::string name = (folder / ".brixo95-pdf.XXXXXX").string();
        // mkostemp writes the chosen name into `name` and creates the file for its owner alone, so
        // the mode is then widened to that of an ordinary new file.
        pdf.fd_ = ::mkostemp(name.data(), O_CLOEXEC);
        if (pdf.fd_ >= 0) {
            pdf.named_ = name;
            ::fchmod(pdf.fd_, new_file_mode());
        }
    }
    if (pdf.fd_ < 0)
        throw ConversionError(Kind::Output, "no PDF can be made in " + quoted(folder) + ": " + std::strerror(errno));
    BufferedOutput out(pdf.fd_);
    result = render(input_fd, input_name, S_ISREG(st.st_mode), static_cast<std::uintmax_t>(st.st_size),
                    [&](const unsigned char* data, std::size_t n) { return out.put(data, n); }, options,
                    options.title);
    // The last buffered piece goes out here, and fsync puts the data on disk before the file can
    // get its final name.
    if (!out.flush() || ::fsync(pdf.fd_) != 0)
        throw ConversionError(Kind::Output, "the PDF could not be written in " + quoted(folder) + ": " +
                                                std::strerror(errno));
    return pdf;
}

ConversionResult convert_to_pdf(const fs::path& input, const fs::path& output, const ConversionOptions& options) {
    // Only a regular file is read; O_NONBLOCK so that a pipe or device named here
    // cannot hold the open.
    Fd in(::open(input.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (in.fd < 0) throw ConversionError(Kind::Input, quoted(input) + " could not be read: " + std::strerror(errno));
    struct stat st {};
    if (::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw ConversionError(Kind::Input, quoted(input) + " is not a regular file");
    struct stat out_st {};
    // Compared by device and inode, so that another spelling of the path or a link to the input is
    // recognised too.
    if (::stat(output.c_str(), &out_st) == 0 && out_st.st_dev == st.st_dev && out_st.st_ino == st.st_ino)
        throw ConversionError(Kind::Output, quoted(output) + " is the print file itself");
    ConversionResult result;
    ConversionOptions o = options;
    // Only the last extension goes: "sheet.prn.pdf" gives the title "sheet.prn".
    if (o.title.empty()) o.title = output.stem().string();
    RenderedPdf pdf = render_pdf_file(in.fd, input.string(), folder_of(output), o, result);
    pdf.replace(output);
    return result;
}

ConversionResult convert_stream_to_pdf(int input_fd, const std::string& input_name,
                                       const std::function<bool(const unsigned char*, std::size_t)>& out,
                                       const ConversionOptions& options) {
    // Not seekable and of size 0: the input is read to its end, and progress gets a total of 0.
    return render(input_fd, input_name, false, 0, out, options, options.title);
}

std::string render_pdf(std::string_view printer_bytes, int form_lines, const std::string& title) {
    // The bytes as a file in memory, read as any print file is.
    Fd bytes(::memfd_create("printout", MFD_CLOEXEC));
    // Writing leaves the file position at the end; render() is told the input is seekable and goes
    // back to the start.
    if (bytes.fd < 0 || !write_all(bytes.fd, reinterpret_cast<const unsigned char*>(printer_bytes.data()), printer_bytes.size()))
        throw ConversionError(Kind::Input, std::string("the printout cannot be held: ") + std::strerror(errno));
    std::string pdf;
    ConversionOptions options;
    options.form_lines = form_lines;
    render(bytes.fd, "the printout", true, printer_bytes.size(),
           [&](const unsigned char* data, std::size_t n) {
               pdf.append(reinterpret_cast<const char*>(data), n);
               return true;
           },
           options, title);
    return pdf;
}

}  // namespace vprinter
