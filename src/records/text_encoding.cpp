/*
 * Converts text between UTF-8 and a single-byte character set through iconv. A Recoder opens its
 * converter once and uses it for every append; for UTF-8 it has none, and the bytes are copied
 * without a check.
 */
#include "records/text_encoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>

#include "records/failure.h"

namespace records {

namespace {

// Meant for the single-byte sets only: utf8 would come out as ISO-8859-1, so the constructor
// returns before asking.
const char* iconv_name(Encoding e) {
    return e == Encoding::cp1252 ? "CP1252" : e == Encoding::cp437 ? "IBM437" : "ISO-8859-1";
}
const char* shown_name(Encoding e) {
    return e == Encoding::cp1252   ? "Windows-1252"
           : e == Encoding::latin1 ? "Latin-1"
           : e == Encoding::cp437  ? "code page 437"
                                   : "UTF-8";
}

}  // namespace

// An unknown name is not refused but gives utf8, and so does cp437.
Encoding encoding_named(const std::string& name) {
    return name == "cp1252" ? Encoding::cp1252 : name == "latin1" ? Encoding::latin1 : Encoding::utf8;
}

Recoder::Recoder(Encoding encoding, Direction direction) : encoding_(encoding), direction_(direction) {
    if (encoding == Encoding::utf8) return;
    iconv_t h = direction == to_utf8 ? iconv_open("UTF-8", iconv_name(encoding)) : iconv_open(iconv_name(encoding), "UTF-8");
    // iconv_open reports failure with -1, not with null, so the handle is stored only after this
    // test.
    if (h == reinterpret_cast<iconv_t>(-1))
        throw Failure("the conversion to and from {1} is not available", {shown_name(encoding)});
    handle_ = h;
}

Recoder::~Recoder() {
    if (handle_) iconv_close(static_cast<iconv_t>(handle_));
}

void Recoder::append(std::string& out, std::string_view text, const char* what) {
    if (!handle_) {
        out += text;
        return;
    }
    auto* h = static_cast<iconv_t>(handle_);
    char* in = const_cast<char*>(text.data());
    std::size_t in_left = text.size();
    // Four bytes going to UTF-8 get room for 12. If the room should still run out, the next round
    // goes on with the input left.
    while (in_left > 0) {
        const std::size_t before = out.size();
        // UTF-8 takes at most three bytes for a character of these sets, they take one.
        const std::size_t room = direction_ == to_utf8 ? 3 * in_left : in_left;
        out.resize(before + room);
        char* dst = out.data() + before;
        std::size_t dst_left = room;
        const std::size_t r = iconv(h, &in, &in_left, &dst, &dst_left);
        // Cuts off the room not used, so the text ends with the last converted byte, also before a
        // throw.
        out.resize(out.size() - dst_left);
        if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // Puts the converter back into its initial state, so it can be used again after the
            // failure. What was converted before the fault stays in the output.
            iconv(h, nullptr, nullptr, nullptr, nullptr);
            // iconv stops in front of the faulty character: with 4 of 10 bytes left, it starts at
            // index 6.
            const std::size_t at = text.size() - in_left;
            const std::string shown = direction_ == to_utf8 ? shown_name(encoding_) : "UTF-8";
            if (direction_ == to_utf8) {
                char byte[8];
                std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(text[at]));
                throw Failure(std::string(what) + " is not " + shown + " text: the byte " + byte + " has no character there");
            }
            throw Failure(std::string(what) + " holds a character that " + shown_name(encoding_) + " does not have");
        }
    }
}

}  // namespace records
