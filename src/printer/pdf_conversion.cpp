#include "printer/pdf_conversion.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vprinter {

namespace {

using Kind = ConversionError::Kind;
constexpr std::size_t kChunk = 1 << 16;

std::string quoted(const std::filesystem::path& p) { return "\"" + p.string() + "\""; }

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// The temporary file beside the target; removed again unless it was put in place.
struct TempFile {
    std::filesystem::path path;
    Fd file;
    bool placed = false;
    ~TempFile() {
        if (!placed && !path.empty()) ::unlink(path.c_str());
    }
};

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

mode_t file_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

ConversionResult convert_to_pdf(const std::filesystem::path& input, const std::filesystem::path& output,
                                const ConversionOptions& options) {
    // Only a regular file is read; O_NONBLOCK so that a pipe or device named here
    // cannot hold the open.
    Fd in{::open(input.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (in.fd < 0)
        throw ConversionError(Kind::Input, quoted(input) + " could not be read: " + std::strerror(errno));
    struct stat st {};
    if (::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw ConversionError(Kind::Input, quoted(input) + " is not a regular file");
    struct stat out_st {};
    if (::stat(output.c_str(), &out_st) == 0 && out_st.st_dev == st.st_dev && out_st.st_ino == st.st_ino)
        throw ConversionError(Kind::Output, quoted(output) + " is the print file itself");
    const auto size = static_cast<std::uintmax_t>(st.st_size);
    const std::uintmax_t begin = std::min(options.begin, size);
    const std::uintmax_t end = std::clamp(options.end, begin, size);
    if (::lseek(in.fd, static_cast<off_t>(begin), SEEK_SET) < 0)
        throw ConversionError(Kind::Input, quoted(input) + " could not be read: " + std::strerror(errno));

    TempFile temp;
    const std::filesystem::path folder = output.parent_path().empty() ? "." : output.parent_path();
    std::string name = (folder / ("." + output.filename().string() + ".XXXXXX")).string();
    temp.file.fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (temp.file.fd < 0)
        throw ConversionError(Kind::Output, quoted(output) + " could not be created: " + std::strerror(errno));
    temp.path = name;

    std::vector<unsigned char> buffer;
    buffer.reserve(kChunk);
    bool write_ok = true;
    const auto flush = [&] {
        write_ok = write_ok && write_all(temp.file.fd, buffer.data(), buffer.size());
        buffer.clear();
        return write_ok;
    };
    const auto cancelled = [&] { return options.cancel != nullptr && *options.cancel != 0; };

    ConversionResult result;
    try {
        PdfWriter writer(
            [&](const unsigned char* data, std::size_t n) {
                if (buffer.size() + n > kChunk && !flush()) return false;
                if (n >= kChunk) return write_ok = write_all(temp.file.fd, data, n);
                buffer.insert(buffer.end(), data, data + n);
                return true;
            },
            options.form_lines, output.stem().string());
        VirtualPrinter printer([&](const Page& page) { writer.page(page); }, options.form_lines);
        std::vector<char> chunk(kChunk);
        std::uintmax_t done = begin;
        while (done < end) {
            if (cancelled()) throw ConversionError(Kind::Interrupted, "interrupted, no PDF written");
            const std::size_t want = static_cast<std::size_t>(std::min<std::uintmax_t>(kChunk, end - done));
            const ssize_t n = ::read(in.fd, chunk.data(), want);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0)
                throw ConversionError(Kind::Input, quoted(input) + " could not be read: " + std::strerror(errno));
            if (n == 0) break;  // the file got shorter while it was read
            printer.feed(std::string_view(chunk.data(), static_cast<std::size_t>(n)));
            done += static_cast<std::uintmax_t>(n);
            if (options.progress) options.progress(printer.pages(), done - begin, end - begin);
        }
        printer.finish();
        if (cancelled()) throw ConversionError(Kind::Interrupted, "interrupted, no PDF written");
        result.pages = printer.pages();
        result.bytes = done - begin;
        result.skipped = printer.skipped();
        if (result.pages == 0)
            throw ConversionError(Kind::Empty,
                                  quoted(input) + " holds nothing that would have been printed, no PDF written");
        writer.finish();
    } catch (const ConversionError&) {
        throw;
    } catch (const PdfError& e) {
        throw ConversionError(Kind::Output, e.what());
    }
    if (!flush() || ::fchmod(temp.file.fd, file_mode()) != 0 || ::fsync(temp.file.fd) != 0)
        throw ConversionError(Kind::Output, quoted(output) + " could not be written: " + std::strerror(errno));
    if (options.replace) {
        if (::rename(temp.path.c_str(), output.c_str()) != 0)
            throw ConversionError(Kind::Output, quoted(output) + " could not be created: " + std::strerror(errno));
    } else {
        // A hard link is made only where no file of that name is: nothing is overwritten.
        if (::link(temp.path.c_str(), output.c_str()) != 0) {
            if (errno == EEXIST) throw ConversionError(Kind::Exists, quoted(output) + " exists already");
            throw ConversionError(Kind::Output, quoted(output) + " could not be created: " + std::strerror(errno));
        }
        ::unlink(temp.path.c_str());
    }
    temp.placed = true;
    return result;
}

}  // namespace vprinter
