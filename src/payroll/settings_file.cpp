// Stamm.dat: two lines of 11 and 7 comma-separated values, CR LF after each.
#include "payroll/settings_file.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "payroll/amount_text.h"
#include "payroll/number_text.h"
#include "payroll/setting_fields.h"

namespace brixo95 {

namespace {

constexpr std::size_t kMaxFileBytes = 1 << 20;  // far more than any real settings file

class Reader {
public:
    // A byte order mark, as some editors put at the start, is no part of the first name.
    explicit Reader(std::string_view s) : s_(s) {
        if (s_.starts_with("\xEF\xBB\xBF")) i_ = 3;
    }

    // One text value; false when the file is damaged.
    bool text(std::string& out) {
        skip_blanks_and_line_ends();
        out.clear();
        if (peek() == '"') {
            ++i_;
            std::size_t end = s_.find('"', i_);
            if (end == std::string_view::npos) return false;
            if (end - i_ > kMaxSettingText) return false;
            out.assign(s_.substr(i_, end - i_));
            i_ = end + 1;
            return separator();
        }
        std::size_t start = i_;
        while (i_ < s_.size() && s_[i_] != ',' && s_[i_] != '\r' && s_[i_] != '\n') {
            if (s_[i_] == '"') return false;  // no name can hold a quote: it could not be saved
            ++i_;
        }
        if (i_ - start > kMaxSettingText) return false;
        out.assign(s_.substr(start, i_ - start));
        while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
        return separator();
    }

    // One number; false when the file is damaged.
    bool number(double& out) {
        skip_blanks_and_line_ends();
        std::size_t start = i_;
        while (i_ < s_.size() && s_[i_] != ',' && s_[i_] != ' ' && s_[i_] != '\r' && s_[i_] != '\n')
            ++i_;
        if (!parse_number(s_.substr(start, i_ - start), out)) return false;
        return separator();
    }

private:
    int peek() const { return i_ < s_.size() ? static_cast<unsigned char>(s_[i_]) : -1; }

    void skip_blanks_and_line_ends() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n'))
            ++i_;
    }

    // After a value: blanks, then a comma, a line end or the end of the file.
    bool separator() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
        if (i_ >= s_.size()) return true;
        if (s_[i_] == ',') { ++i_; return true; }
        return s_[i_] == '\r' || s_[i_] == '\n';
    }

    static bool parse_number(std::string_view t, double& out) {
        std::size_t k = 0;
        std::string plain;
        if (k < t.size() && (t[k] == '-' || t[k] == '+')) {
            if (t[k] == '-') plain += '-';
            ++k;
        }
        std::size_t digits = 0;
        for (; k < t.size() && t[k] >= '0' && t[k] <= '9'; ++k, ++digits) plain += t[k];
        if (k < t.size() && t[k] == '.') {
            plain += t[k++];
            for (; k < t.size() && t[k] >= '0' && t[k] <= '9'; ++k, ++digits) plain += t[k];
        }
        if (digits == 0) return false;
        if (k < t.size() && (t[k] == 'E' || t[k] == 'e' || t[k] == 'D' || t[k] == 'd')) {
            plain += 'e';
            ++k;
            if (k < t.size() && (t[k] == '-' || t[k] == '+')) plain += t[k++];
            std::size_t exp_digits = 0;
            for (; k < t.size() && t[k] >= '0' && t[k] <= '9'; ++k, ++exp_digits) plain += t[k];
            if (exp_digits == 0) return false;
        }
        if (k != t.size()) return false;
        const std::optional<double> v = payroll::decimal_value(plain);
        if (!v) return false;
        out = as_saved(*v);
        return true;
    }

    // The value as a save writes it (16 significant digits), so a file read and saved
    // unchanged reads back to the very same values.
    static double as_saved(double v) { return payroll::decimal_value(settings_number(v)).value_or(v); }

    std::string_view s_;
    std::size_t i_ = 0;
};

}  // namespace

std::string settings_file_bytes(const Settings& m) {
    std::string out;
    for (std::size_t k = 0; k < kSettingValues.size(); ++k) {
        const SettingValue& v = kSettingValues[k];
        if (const std::string* text = text_in(m, v)) out += "\"" + *text + "\"";
        else out += settings_number(*number_in(m, v));
        const bool line_ends = k + 1 == kSettingValues.size() || kSettingValues[k + 1].field->line != v.field->line;
        out += line_ends ? "\r\n" : ",";
    }
    return out;
}

namespace {

// A value the settings screens cannot show in its field makes the file damaged: every
// number must fit its field's mask ("###.##", "######.##", "##"); the printer and monitor
// types keep their tolerance for values outside their lists.
bool fits(double v, const SettingField& f) {
    const std::string shown = mask(v, f.int_chars, f.decimals);
    return shown.size() == static_cast<std::size_t>(mask_width(f.int_chars, f.decimals)) && shown[0] != '%';
}

}  // namespace

std::optional<Settings> parse_settings(std::string_view bytes) {
    Reader r(bytes);
    Settings m;
    for (const SettingValue& v : kSettingValues) {
        if (std::string* text = text_in(m, v)) {
            if (!r.text(*text)) return std::nullopt;
        } else if (!r.number(*number_in(m, v))) {
            return std::nullopt;
        }
    }
    for (const SettingValue& v : kSettingValues)
        if (const double* number = number_in(m, v); number && !fits(*number, *v.field)) return std::nullopt;
    return m;
}

SettingsFile read_settings_file(const std::filesystem::path& path) {
    std::error_code ec;
    // A path that cannot even be looked at counts as missing, as at start-up, but says why.
    if (!std::filesystem::exists(path, ec)) return {std::nullopt, true, ec.value()};
    // Opened without waiting (a FIFO of that name has no writer); anything but a regular
    // file is as damaged as a short one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return {std::nullopt, false, errno};
    struct stat st;
    std::string bytes;
    int read_error = 0;
    if (::fstat(fd, &st) != 0) {
        read_error = errno;
    } else if (S_ISREG(st.st_mode)) {
        bytes.resize(kMaxFileBytes);
        std::size_t got = 0;
        for (ssize_t n; got < bytes.size() && (n = ::read(fd, bytes.data() + got, bytes.size() - got)) != 0;) {
            if (n < 0) {
                if (errno == EINTR) continue;
                read_error = errno;
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
    }
    ::close(fd);
    if (read_error != 0) return {std::nullopt, false, read_error};
    return {parse_settings(bytes), false, 0};
}

Settings read_settings(const std::filesystem::path& path) {
    const SettingsFile file = read_settings_file(path);
    if (file.read_error != 0) throw Error(path.string() + " cannot be read: " + std::strerror(file.read_error));
    if (file.missing) throw Error(path.string() + " does not exist");
    if (!file.record)
        throw Error(path.string() +
                    " is damaged (not the two lines of 11 and 7 values the program reads, or not a regular file)");
    return *file.record;
}

}  // namespace brixo95
