/*
 * Decodes a printer's byte stream into pages made of text runs and underlines, and hands each page
 * with something visible on it to the sink. feed drives a state machine whose state lasts between
 * calls, so an escape sequence may be split over two of them. While a run is open the print
 * position follows from the run, and x_ is out of date until end_run brings it up; whatever moves
 * the position or changes the pitch must therefore end the run first. finish has to come last, or
 * the final page stays inside.
 */
#include "printer/virtual_printer.h"

#include <algorithm>
#include <charconv>

namespace vprinter {

namespace {

constexpr unsigned char kEsc = 0x1b, kCr = 0x0d, kLf = 0x0a, kFf = 0x0c, kSi = 0x0f;
constexpr std::size_t kMaxPclValue = 32;
constexpr long kMaxPclData = 1L << 30;

bool blank(unsigned char b) { return b == ' ' || b == 0xff; }

// PCL parameter characters come in lower case (more follow) and upper case (the last).
unsigned char upper(unsigned char p) { return p >= 0x60 ? static_cast<unsigned char>(p - 0x20) : p; }

// from_chars takes no leading '+', so it is skipped here. The whole string must be used up: "+10"
// gives 10, "1.2.3" fails.
bool parse_number(const std::string& s, double& out) {
    if (s.empty()) return false;
    const char* first = s.data() + (s[0] == '+' ? 1 : 0);
    const auto [end, ec] = std::from_chars(first, s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

void Page::clear() {
    runs.clear();
    underlines.clear();
    text.clear();
    lines = 0;
    width = 0;
}

std::size_t VirtualPrinter::StrikeHash::operator()(const Strike& s) const {
    const std::hash<double> h;
    // The underline flag takes bit 0, the byte bits 8 to 15 and the line those from 20 up, so
    // these three do not cancel each other out.
    return h(s.x) ^ (h(s.cpi) * 31) ^ (static_cast<std::size_t>(s.line) << 20) ^ (std::size_t{s.byte} << 8) ^
           s.underline;
}

// line_end_ has one entry for each line of the form and is indexed by line_. The clamp guarantees
// at least one, and form_lines_ must be declared before line_end_ because it gives the size.
VirtualPrinter::VirtualPrinter(PageSink sink, int form_lines)
    : sink_(std::move(sink)), form_lines_(std::clamp(form_lines, 1, kMaxFormLines)), line_end_(form_lines_, 0) {}

void VirtualPrinter::feed(std::string_view bytes) {
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p < end) {
        if (state_ == State::Text && static_cast<unsigned char>(*p) >= 0x20) {
            const char* q = p + 1;
            while (q < end && static_cast<unsigned char>(*q) >= 0x20) ++q;
            printables(std::string_view(p, static_cast<std::size_t>(q - p)));
            p = q;
        } else {
            byte(static_cast<unsigned char>(*p++));
        }
    }
}

// Printable characters one after another: where they all go on at the right end of the
// line, within its limits and not underlined, they are put on as a whole, with the same
// places and the same line end as one by one.
void VirtualPrinter::printables(std::string_view s) {
    const Run* last = in_run_ ? &page_.runs.back() : nullptr;
    const double start = last != nullptr ? last->x : x_;
    const std::uint32_t before = last != nullptr ? last->length : 0;
    const double first = last != nullptr ? last->x + last->length / last->cpi : x_;
    // Built up just as printable does for the last character, so rounding comes out the same: 10
    // characters from 0 at 10 cpi end at 9/10 + 1/10 = 1 inch.
    const double end = start + (before + static_cast<std::uint32_t>(s.size()) - 1) / cpi_ + 1 / cpi_;
    double& line_end = line_end_[static_cast<std::size_t>(line_)];
    // Text that would cross a limit goes one by one, so that what fits is kept and only the rest
    // is counted. Text starting left of the line's end may strike over earlier characters, which
    // printable has to check.
    if (s.size() < 2 || underline_ || end > kMaxLineInches || page_.text.size() + s.size() > kMaxPageText ||
        first < line_end - 1e-9) {
        for (const char c : s) printable(static_cast<unsigned char>(c));
        return;
    }
    if (last != nullptr)
        page_.runs.back().length += static_cast<std::uint32_t>(s.size());
    else
        page_.runs.push_back({line_, x_, cpi_, static_cast<std::uint32_t>(page_.text.size()), static_cast<std::uint32_t>(s.size())});
    in_run_ = true;
    page_.text.append(s);
    line_end = std::max(line_end, end);
    if (!marked_) marked_ = std::any_of(s.begin(), s.end(), [](char c) { return !blank(static_cast<unsigned char>(c)); });
}

void VirtualPrinter::finish() {
    // Input that stops inside an escape sequence counts as one unknown sequence; stopping inside
    // passed-over binary data does not.
    if (state_ != State::Text && state_ != State::PclData) unknown_sequence();
    state_ = State::Text;
    eject();
}

void VirtualPrinter::byte(unsigned char b) {
    switch (state_) {
        case State::Text:
            if (b >= 0x20)
                printable(b);
            else
                control(b);
            return;
        case State::Esc: escape(b); return;
        case State::EscMinus:
            state_ = State::Text;
            // The switch may come as the digit or as the bare value 0 or 1.
            if (b == '1' || b == 1 || b == '0' || b == 0) {
                underline_ = b == '1' || b == 1;
            } else {
                unknown_sequence();
            }
            return;
        case State::PclStart:
            state_ = State::PclValue;
            // A group character is optional. Without one this byte already belongs to the first
            // value or parameter, and pcl_group_ stays 0.
            if (b >= 0x60 && b <= 0x7e) {
                pcl_group_ = b;
                return;
            }
            pcl(b);
            return;
        case State::PclValue: pcl(b); return;
        case State::PclData:
            if (--pcl_data_ <= 0) state_ = State::Text;
            return;
    }
}

void VirtualPrinter::printable(unsigned char b) {
    const Run* last = in_run_ ? &page_.runs.back() : nullptr;
    const double x = last != nullptr ? last->x + last->length / last->cpi : x_;
    const double end = x + 1 / cpi_;
    if (end > kMaxLineInches || page_.text.size() >= kMaxPageText) {
        // The position does not move, so every further character on the line is counted too until
        // something moves it back.
        ++skipped_.overflow;
        return;
    }
    if (x < line_end_[static_cast<std::size_t>(line_)] - 1e-9 && struck_before(b, x)) {
        // end_run sets x_ to the end of the run, so the step over the dropped character must come
        // after it.
        end_run();
        x_ = end;
        return;
    }
    if (last != nullptr)
        ++page_.runs.back().length;
    else
        page_.runs.push_back({line_, x_, cpi_, static_cast<std::uint32_t>(page_.text.size()), 1});
    in_run_ = true;
    page_.text.push_back(static_cast<char>(b));
    double& line_end = line_end_[static_cast<std::size_t>(line_)];
    line_end = std::max(line_end, end);
    if (underline_) underline(x, end);
    // An underlined blank is visible through its line and marks the page.
    if (!blank(b) || underline_) marked_ = true;
}

// Looks up and records in one step. Characters put at the right end of the line never get here, so
// of three equal strikes at one place the first is printed unrecorded, the second printed and
// recorded, and the third dropped.
bool VirtualPrinter::struck_before(unsigned char b, double x) {
    return !struck_.insert({line_, x, cpi_, b, underline_}).second;
}

void VirtualPrinter::underline(double x, double end) {
    if (!page_.underlines.empty()) {
        Underline& u = page_.underlines.back();
        // Joins on to the latest underline when it begins within or right at the end of it: three
        // characters at 10 cpi give one line from 0 to 0.3, not three. The 1e-9 absorbs rounding.
        if (u.line == line_ && x >= u.x - 1e-9 && x <= u.end + 1e-9) {
            u.end = std::max(u.end, end);
            return;
        }
    }
    page_.underlines.push_back({line_, x, end});
}

void VirtualPrinter::control(unsigned char b) {
    switch (b) {
        case kCr:
            end_run();
            x_ = 0;
            return;
        case kLf:
            end_run();
            // x_ is left alone: after a LF without a CR, text goes on in the same column.
            line_feed();
            return;
        case kFf:
            end_run();
            eject();
            x_ = 0;
            return;
        case kEsc: state_ = State::Esc; return;
        default: ++skipped_.control_bytes; return;
    }
}

void VirtualPrinter::escape(unsigned char b) {
    state_ = State::Text;
    if (b == '@' || b == 'E') {
        reset();
    } else if (b == kSi) {
        // A run has a single pitch, so a change of pitch has to close it.
        if (cpi_ != kCondensedCpi) end_run();
        // '-' also lies in the range 0x21 to 0x2f tested below, so it must be caught first.
        cpi_ = kCondensedCpi;
    } else if (b == '-') {
        state_ = State::EscMinus;
    } else if (b == kEsc) {
        unknown_sequence();
        state_ = State::Esc;
    } else if (b >= 0x21 && b <= 0x2f) {
        state_ = State::PclStart;
        pcl_param_ = b;
        pcl_group_ = 0;
        pcl_value_.clear();
        pcl_unknown_ = false;
    } else {
        unknown_sequence();
        // A control byte after a lone ESC still does its own work (ESC CR: the CR).
        if (b < 0x20) control(b);
    }
}

void VirtualPrinter::pcl(unsigned char b) {
    if ((b >= '0' && b <= '9') || b == '.' || b == '+' || b == '-') {
        if (pcl_value_.size() < kMaxPclValue)
            pcl_value_.push_back(static_cast<char>(b));
        else
            pcl_unknown_ = true;
        return;
    }
    if (b >= 0x40 && b <= 0x7e) {
        pcl_parameter(b);
        // A lower-case parameter keeps the sequence open for another value: after ESC ( s,
        // "10h12H" sets 10 cpi and then 12.
        if (b >= 0x60) {
            pcl_value_.clear();
            return;
        }
        state_ = State::Text;
        // Counted once here, however many of its parameters were unknown.
        if (pcl_unknown_) unknown_sequence();
        double n = 0;
        // Binary data follows ESC ... <n> W: it is passed over, not printed.
        if (b == 'W' && parse_number(pcl_value_, n) && n >= 1) {
            // Capped before the cast, since a double too large for long has no defined conversion.
            pcl_data_ = static_cast<long>(std::min<double>(n, kMaxPclData));
            state_ = State::PclData;
        }
        return;
    }
    // A byte that cannot stand in a PCL sequence ends it broken, and counts for itself.
    state_ = State::Text;
    unknown_sequence();
    byte(b);
}

void VirtualPrinter::pcl_parameter(unsigned char p) {
    const unsigned char u = upper(p);
    if (pcl_param_ == '(' && pcl_group_ == 's' && u == 'H') {
        double pitch = 0;
        // The lower bound keeps 1 / cpi_ finite and a character under 2.5 inches wide. A pitch
        // outside the range leaves the old one in force and marks the sequence unknown.
        if (parse_number(pcl_value_, pitch) && pitch > 0.4 && pitch <= 100) {
            if (pitch != cpi_) end_run();
            cpi_ = pitch;
            return;
        }
    } else if (pcl_param_ == '&' && pcl_group_ == 'd' && (u == 'D' || u == '@')) {
        underline_ = u == 'D';
        return;
    }
    pcl_unknown_ = true;
}

void VirtualPrinter::line_feed() {
    if (++line_ >= form_lines_) eject();
}

void VirtualPrinter::eject() {
    // Must precede the sink call: it adds the last run to the page's width and line count.
    end_run();
    if (marked_) {
        ++pages_;
        sink_(page_);
    }
    // The page is emptied for reuse as soon as the sink returns. Column, pitch and underlining
    // carry over to the next page.
    page_.clear();
    std::fill(line_end_.begin(), line_end_.end(), 0.0);
    struck_.clear();
    marked_ = false;
    line_ = 0;
}

void VirtualPrinter::reset() {
    // A reset sets the top of the form here: what came before goes out as its own page,
    // or, if nothing visible, is passed over.
    eject();
    x_ = 0;
    cpi_ = kPicaCpi;
    underline_ = false;
}

void VirtualPrinter::end_run() {
    if (!in_run_) return;
    const Run& r = page_.runs.back();
    // A run from 1 inch with 20 characters at 10 cpi leaves x_ at 3.
    x_ = r.x + r.length / r.cpi;
    page_.width = std::max(page_.width, x_);
    page_.lines = std::max(page_.lines, r.line + 1);
    in_run_ = false;
}

void VirtualPrinter::unknown_sequence() { ++skipped_.sequences; }

}  // namespace vprinter
