/*
 * Turns a print job into a PDF in one pass: chunks read from a descriptor are fed to a
 * VirtualPrinter, its pages go to a PdfWriter, and the PDF's bytes leave through a callback.
 * render() does this for all entry points, which differ in where the bytes come from and go to.
 * ConversionError carries a kind that tells input, output, interruption and an empty job apart. A
 * named output is committed only after rendering succeeded, so a failed run leaves an older
 * regular file in place.
 */
#include "printer/pdf_conversion.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "printer/output_file.h"

namespace vprinter {

namespace {

namespace fs = std::filesystem;
using Kind = ConversionError::Kind;
constexpr std::size_t kChunk = 1 << 16;

std::string quoted(const fs::path& p) { return "\"" + p.string() + "\""; }
std::string quoted(const std::string& name) { return "\"" + name + "\""; }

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

// Reads [begin, end) of the input (a stream when `size` is not known) through the virtual
// printer into a PDF handed to `out`.
ConversionResult render(int in, const std::string& name, bool seekable, std::uintmax_t size,
                        const PdfWriter::Output& out, const ConversionOptions& options, const std::string& title) {
    // A stream is read to its end; a file from `begin` to `end`.
    const std::uintmax_t begin = std::min(options.begin, size);
    // The range is cut to the file: with 1000 bytes, 200 to 5000 becomes 200 to 1000, and an end
    // before the beginning gives an empty range. clamp needs begin <= size, which the line before
    // ensures.
    const std::uintmax_t end = std::clamp(options.end, begin, size);
    // The descriptor may stand anywhere; render_pdf() hands over one that has just been written
    // and stands at its end.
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
            // Asked before each read, also after one cut short by a signal, since `continue` leads
            // back here.
            if (stopped()) throw ConversionError(Kind::Interrupted, "interrupted, no PDF written");
            const auto want = static_cast<std::size_t>(std::min<std::uintmax_t>(kChunk, limit - done));
            const ssize_t n = ::read(in, chunk.data(), want);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw ConversionError(Kind::Input, quoted(name) + " could not be read: " + std::strerror(errno));
            if (n == 0) break;  // the end, or the file got shorter while it was read
            printer.feed(std::string_view(chunk.data(), static_cast<std::size_t>(n)));
            done += static_cast<std::uintmax_t>(n);
            // `done` counts from `begin`, not from the start of the file; a total of 0 tells the
            // callback that the length is unknown.
            if (options.progress) options.progress(printer.pages(), done, seekable ? limit : 0);
        }
        printer.finish();
        if (stopped()) throw ConversionError(Kind::Interrupted, "interrupted, no PDF written");
        result.pages = printer.pages();
        result.bytes = done;
        result.skipped = printer.skipped();
        if (result.pages == 0)
            throw ConversionError(Kind::Empty, quoted(name) + " holds nothing that would have been printed, no PDF written");
        writer.finish();
    } catch (const ConversionError&) {
        throw;
    } catch (const PdfError& e) {
        throw ConversionError(Kind::Output, e.what());
    }
    return result;
}

// Output in pieces of kChunk, so that many small writes cost few system calls.
class BufferedOutput {
public:
    // The descriptor stays the caller's, and nothing is written on destruction: the caller must
    // end with flush().
    explicit BufferedOutput(int fd) : fd_(fd) { buffer_.reserve(kChunk); }
    bool put(const unsigned char* data, std::size_t n) {
        // With 60000 bytes held, 10000 more would pass 65536, so the 60000 go out first. This also
        // keeps the order when a piece of kChunk or more skips the buffer.
        if (buffer_.size() + n > kChunk && !flush()) return false;
        if (n >= kChunk) return ok_ = output_file::write_all(fd_, data, n);
        buffer_.insert(buffer_.end(), data, data + n);
        return true;
    }
    bool flush() {
        ok_ = ok_ && output_file::write_all(fd_, buffer_.data(), buffer_.size());
        buffer_.clear();
        return ok_;
    }

private:
    int fd_;
    bool ok_ = true;
    std::vector<unsigned char> buffer_;
};

}  // namespace

ConversionResult render_pdf_to(int input_fd, const std::string& input_name, int output_fd,
                               const ConversionOptions& options) {
    struct stat st {};
    if (::fstat(input_fd, &st) != 0)
        throw ConversionError(Kind::Input, quoted(input_name) + " could not be read: " + std::strerror(errno));
    BufferedOutput out(output_fd);
    ConversionResult result = render(input_fd, input_name, S_ISREG(st.st_mode), static_cast<std::uintmax_t>(st.st_size),
                                     [&](const unsigned char* data, std::size_t n) { return out.put(data, n); },
                                     options, options.title);
    // The last bytes can still be held in the buffer; without this flush the PDF would lack its
    // end.
    if (!out.flush())
        throw ConversionError(Kind::Output, std::string("the PDF could not be written: ") + std::strerror(errno));
    return result;
}

ConversionResult convert_to_pdf(int input_fd, const std::string& input_name, const fs::path& output,
                                const ConversionOptions& options) {
    ConversionOptions o = options;
    // An output of /tmp/report.pdf gives the title "report".
    if (o.title.empty()) o.title = output.stem().string();
    try {
        // Opened before any input is read, so an unusable output name fails at once. An exception
        // before commit() drops the temporary.
        output_file::Output pdf(output);
        const ConversionResult result = render_pdf_to(input_fd, input_name, pdf.fd(), o);
        pdf.commit();
        return result;
    } catch (const output_file::Error& e) {
        throw ConversionError(Kind::Output, e.what());
    }
}

ConversionResult convert_to_pdf(const fs::path& input, const fs::path& output, const ConversionOptions& options) {
    // Only a regular file is read; O_NONBLOCK so that a pipe or device named here
    // cannot hold the open.
    Fd in(::open(input.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (in.fd < 0) throw ConversionError(Kind::Input, quoted(input) + " could not be read: " + std::strerror(errno));
    struct stat st {};
    // Asked of the open descriptor, so the answer holds for the file that is read even if the name
    // changes.
    if (::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw ConversionError(Kind::Input, quoted(input) + " is not a regular file");
    struct stat out_st {};
    // Device and inode also match through a link or another spelling of the path. Without this
    // check commit() would put the PDF in the print file's place. An output that does not exist
    // yet passes.
    if (::stat(output.c_str(), &out_st) == 0 && out_st.st_dev == st.st_dev && out_st.st_ino == st.st_ino)
        throw ConversionError(Kind::Output, quoted(output) + " is the print file itself");
    return convert_to_pdf(in.fd, input.string(), output, options);
}

ConversionResult convert_stream_to_pdf(int input_fd, const std::string& input_name,
                                       const std::function<bool(const unsigned char*, std::size_t)>& out,
                                       const ConversionOptions& options) {
    // Treated as a stream even if the descriptor is a regular file: it is read from where it
    // stands to its end, and the begin and end of the options have no effect.
    return render(input_fd, input_name, false, 0, out, options, options.title);
}

std::string render_pdf(std::string_view printer_bytes, int form_lines, const std::string& title) {
    // The bytes as a file in memory, read as any print file is.
    Fd bytes(::memfd_create("printout", MFD_CLOEXEC));
    if (bytes.fd < 0 || !output_file::write_all(bytes.fd, printer_bytes.data(), printer_bytes.size()))
        throw ConversionError(Kind::Input, std::string("the printout cannot be held: ") + std::strerror(errno));
    std::string pdf;
    ConversionOptions options;
    options.form_lines = form_lines;
    // A printout without pages throws here with Kind::Empty rather than giving an empty string.
    render(bytes.fd, "the printout", true, printer_bytes.size(),
           [&](const unsigned char* data, std::size_t n) {
               pdf.append(reinterpret_cast<const char*>(data), n);
               return true;
           },
           options, title);
    return pdf;
}

}  // namespace vprinter
