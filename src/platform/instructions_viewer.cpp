#include "platform/instructions_viewer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cp437/cp437.h"
#include "platform/keys.h"

namespace {

constexpr int kTextRows = kRows - 1;  // the last row is the status line
constexpr unsigned char kTextAttr = 0x07;    // light grey on black
constexpr unsigned char kStatusAttr = 0x70;  // black on light grey
constexpr int kTabWidth = 8;
constexpr std::size_t kChunk = 64 * 1024;
// The index keeps at most this many line starts, however long the file: when it is full,
// every other one goes and the rest stand twice as far apart.
constexpr std::size_t kMaxMarks = 32 * 1024;

// A read-only descriptor that is closed on every way out.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// Up to kChunk bytes at `offset`; fewer (or none) at the end or on an error, which then
// reads as the end of the text.
std::size_t read_at(int fd, std::uint64_t offset, std::vector<char>& buf) {
    buf.resize(kChunk);
    for (;;) {
        const ssize_t n = ::pread(fd, buf.data(), buf.size(), static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        return n > 0 ? static_cast<std::size_t>(n) : 0;
    }
}

// Lines as shown: CR LF or LF ends a line, a Ctrl-Z ends the text (DOS end of file), CRs
// are dropped, tabs expand to the next multiple of 8, everything past column 80 is cut.
// Only line starts are kept in memory; the lines on screen are read again from the file.
class TextFile {
public:
    explicit TextFile(int fd) : fd_(fd) {
        std::vector<char> buf;
        std::uint64_t offset = 0, line_start = 0;
        marks_.push_back(0);
        for (bool more = true; more;) {
            const std::size_t n = read_at(fd_, offset, buf);
            more = n > 0;
            for (std::size_t i = 0; i < n; ++i) {
                if (buf[i] == '\x1A') {
                    more = false;
                    end_ = offset + i;
                    break;
                }
                if (buf[i] != '\n') continue;
                line_start = offset + i + 1;
                if (++count_ % stride_ == 0) add_mark(line_start);
            }
            if (more) offset += n;
            else if (end_ == kOpen) end_ = offset;
        }
        if (end_ > line_start) ++count_;  // a last line without its line end
    }

    std::int64_t count() const { return count_; }

    // Lines first .. first + n - 1 (fewer at the end of the text).
    std::vector<std::string> lines(std::int64_t first, int n) const {
        std::vector<std::string> out;
        const auto mark = static_cast<std::size_t>(first / stride_);
        std::int64_t line = static_cast<std::int64_t>(mark) * stride_;
        std::uint64_t offset = marks_[mark];
        std::string text;
        std::vector<char> buf;
        auto take = [&] {
            if (line++ >= first) out.push_back(text);
            text.clear();
        };
        while (offset < end_ && static_cast<int>(out.size()) < n) {
            const std::size_t got = read_at(fd_, offset, buf);
            if (got == 0) break;
            const std::size_t usable = static_cast<std::size_t>(std::min<std::uint64_t>(got, end_ - offset));
            for (std::size_t i = 0; i < usable && static_cast<int>(out.size()) < n; ++i) {
                const char ch = buf[i];
                if (ch == '\n') take();
                else if (ch == '\r' || text.size() >= kCols) continue;
                else if (ch == '\t') text.append(kTabWidth - text.size() % kTabWidth, ' ');
                else text += ch;
                if (text.size() > kCols) text.resize(kCols);
            }
            offset += usable;
        }
        if (offset >= end_ && line < count_ && static_cast<int>(out.size()) < n) take();
        return out;
    }

private:
    static constexpr std::uint64_t kOpen = UINT64_MAX;

    void add_mark(std::uint64_t at) {
        marks_.push_back(at);
        if (marks_.size() < kMaxMarks) return;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < marks_.size(); i += 2) marks_[kept++] = marks_[i];
        marks_.resize(kept);
        stride_ *= 2;
    }

    int fd_;
    std::uint64_t end_ = kOpen;
    std::int64_t count_ = 0;
    std::int64_t stride_ = 1;                // lines from one kept start to the next
    std::vector<std::uint64_t> marks_;      // marks_[j]: where line j * stride_ starts
};

void put_row(VideoMemory& video, int row, const std::string& bytes, unsigned char attr) {
    for (int col = 1; col <= kCols; ++col) {
        const auto i = static_cast<std::size_t>(col - 1);
        const char ch = i < bytes.size() ? bytes[i] : ' ';
        video.at(row, col) = Cell{static_cast<unsigned char>(ch), attr};
    }
}

// The file's name, where the page is and the keys. Where all of it does not fit, the name
// goes first, then the keys but Esc, so the figures never run into the keys.
std::string status_line(const std::string& name, std::int64_t top, std::int64_t count) {
    const std::int64_t first = count == 0 ? 0 : top + 1;
    const std::int64_t last = std::min<std::int64_t>(top + kTextRows, count);
    char where[96];
    std::snprintf(where, sizeof where, "Zeile %" PRId64 "-%" PRId64 " von %" PRId64, first, last, count);
    const std::string keys = cp437::from_utf8("↑ ↓ Bild↑ Bild↓ Pos1 Ende   ESC = zurück ");
    const std::string esc = cp437::from_utf8("ESC = zurück ");
    const std::string full = " " + name + "   " + where;
    const std::string bare = std::string(" ") + where;
    std::string left, right;
    if (full.size() + keys.size() < kCols) left = full, right = keys;
    else if (bare.size() + keys.size() < kCols) left = bare, right = keys;
    else left = bare.substr(0, kCols - esc.size() - 1), right = esc;
    return left + std::string(kCols - left.size() - right.size(), ' ') + right;
}

}  // namespace

bool view_text_file(Console& console, VideoMemory& video, const std::filesystem::path& file) {
    // Non-blocking, so that a FIFO or a device of that name cannot hold the open.
    Fd in{::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (in.fd < 0) return false;
    struct stat st {};
    if (::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;

    const TextFile text(in.fd);
    const std::int64_t count = text.count();
    const std::int64_t last_top = std::max<std::int64_t>(0, count - kTextRows);
    const std::string name = cp437::from_utf8(file.filename().string());
    std::int64_t top = 0;
    video.cursor_visible = false;
    for (;;) {
        const std::vector<std::string> shown = text.lines(top, kTextRows);
        for (int r = 0; r < kTextRows; ++r) {
            const auto i = static_cast<std::size_t>(r);
            put_row(video, r + 1, i < shown.size() ? shown[i] : std::string(), kTextAttr);
        }
        put_row(video, kRows, status_line(name, top, count), kStatusAttr);
        switch (console.read_key(video)) {
            case key::Esc: return true;
            case key::Down: top = std::min(top + 1, last_top); break;
            case key::Up: top = std::max<std::int64_t>(top - 1, 0); break;
            case key::PgDn: top = std::min(top + kTextRows, last_top); break;
            case key::PgUp: top = std::max<std::int64_t>(top - kTextRows, 0); break;
            case key::Home: top = 0; break;
            case key::End: top = last_top; break;
            default: break;  // like LIST: other keys do nothing
        }
    }
}
