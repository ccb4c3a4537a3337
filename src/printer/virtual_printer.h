#pragma once
// The virtual printer: reads the byte stream an ESC/P (types 1, 2) or PCL (types 3, 4)
// printer would have received and lays it out on pages, as that printer put it on paper.
// Pure: no drawing here. Each finished page goes to a sink at once, so memory stays flat
// however long the stream is.
//
// Understood: CR, LF, FF; ESC @ and ESC E (reset: a new printout starts on a new page),
// ESC SI (condensed), ESC - 1 / ESC - 0 (underline), and the PCL sequences ESC ( s <pitch> H
// and ESC & d [n] D / ESC & d @ (underline). Other escape sequences and control bytes are
// skipped and counted.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace vprinter {

constexpr double kPicaCpi = 10;               // after a reset, both languages
constexpr double kCondensedCpi = 120.0 / 7;   // ESC/P condensed pica, 17.14 cpi
constexpr double kLinesPerInch = 6;
constexpr int kDefaultFormLines = 72;         // 12 inch endless paper at 6 lines per inch
constexpr int kMaxFormLines = 127;            // as ESC/P's own form length allows
// Nothing is placed further right than this on a line, nor more characters on one page
// (six times a full page of condensed 140-column lines): binary garbage or a file that
// strikes over and over must not blow a page up without bound.
constexpr double kMaxLineInches = 32;
constexpr std::size_t kMaxPageText = 1 << 16;

// Characters printed side by side at one pitch.
struct Run {
    int line = 0;        // 0 = the first line of the page
    double x = 0;        // inches from the left edge of the printable area
    double cpi = kPicaCpi;
    std::uint32_t offset = 0, length = 0;  // in Page::text (CP437 bytes)
};

// An underlined stretch of a line, whatever was printed on it.
struct Underline {
    int line = 0;
    double x = 0, end = 0;  // inches
};

// Runs come in the order of their lines (a printer feeds the paper forward only). A
// character struck again where the same character already stands at the same pitch adds
// nothing; a run is split only where the pitch changes or the head jumps.
struct Page {
    std::vector<Run> runs;
    std::vector<Underline> underlines;
    std::string text;
    int lines = 0;        // lines down to the last one that has a run
    double width = 0;     // inches, the right end of the widest run

    std::string_view text_of(const Run& r) const { return std::string_view(text).substr(r.offset, r.length); }
    void clear();
};

// What was skipped, for the converter's report.
struct Skipped {
    long sequences = 0;      // unknown or broken escape sequences
    long control_bytes = 0;  // control bytes that mean nothing here
    long overflow = 0;       // characters past the right edge or a page's limit
    long total() const { return sequences + control_bytes + overflow; }
};

class VirtualPrinter {
public:
    using PageSink = std::function<void(const Page&)>;
    explicit VirtualPrinter(PageSink sink, int form_lines = kDefaultFormLines);

    void feed(std::string_view bytes);
    // End of the stream: the last page goes out, an unfinished sequence counts as skipped.
    void finish();

    long pages() const { return pages_; }
    const Skipped& skipped() const { return skipped_; }

private:
    enum class State { Text, Esc, EscMinus, PclStart, PclValue, PclData };

    void byte(unsigned char b);
    void printable(unsigned char b);
    void printables(std::string_view s);
    void control(unsigned char b);
    void escape(unsigned char b);
    void pcl(unsigned char b);
    void pcl_parameter(unsigned char p);
    void line_feed();
    void eject();
    void reset();
    void end_run();
    void unknown_sequence();
    // Whether this character at the head's place is on the page already.
    bool struck_before(unsigned char b, double x);
    void underline(double x, double end);

    PageSink sink_;
    int form_lines_;
    Page page_;
    bool marked_ = false;   // something visible is on the page
    long pages_ = 0;
    Skipped skipped_;

    int line_ = 0;
    double x_ = 0;
    double cpi_ = kPicaCpi;
    bool underline_ = false;
    bool in_run_ = false;   // the next character continues the last run
    // How far right each line of the page has been printed; and the characters struck
    // over what was there, so that striking them again is seen.
    std::vector<double> line_end_;
    struct Strike {
        int line;
        double x, cpi;
        unsigned char byte;
        bool underline;
        bool operator==(const Strike&) const = default;
    };
    struct StrikeHash {
        std::size_t operator()(const Strike& s) const;
    };
    std::unordered_set<Strike, StrikeHash> struck_;

    State state_ = State::Text;
    // The PCL sequence being read: ESC <param> [<group>] { <value> <char> }.
    unsigned char pcl_param_ = 0, pcl_group_ = 0;
    std::string pcl_value_;
    bool pcl_unknown_ = false;
    long pcl_data_ = 0;
};

}  // namespace vprinter
