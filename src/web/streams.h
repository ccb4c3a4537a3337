#pragma once
// Standard streams over a connection, for work that reads a request body and writes an
// answer as it goes (calc's CSV, the tables) on a thread of its own.
#include <array>
#include <cstddef>
#include <stdexcept>
#include <streambuf>
#include <string_view>
#include <vector>

namespace web {

// What such work reads from and writes to; each call blocks until done and throws
// StreamError when the connection fails.
class Exchange {
public:
    virtual ~Exchange() = default;
    // Up to `size` bytes of the body; 0 at its end.
    virtual std::size_t read(char* data, std::size_t size) = 0;
    // Bytes of the answer (the first call sends its head).
    virtual void write(std::string_view bytes) = 0;
};

struct StreamError : std::runtime_error {
    enum class Kind { broken, too_large };
    StreamError(Kind k, const std::string& what) : std::runtime_error(what), kind(k) {}
    Kind kind;
};

class BodyBuffer : public std::streambuf {
public:
    explicit BodyBuffer(Exchange& x) : x_(x) {}

protected:
    int_type underflow() override {
        const std::size_t n = x_.read(buffer_.data(), buffer_.size());
        if (n == 0) return traits_type::eof();
        setg(buffer_.data(), buffer_.data(), buffer_.data() + n);
        return traits_type::to_int_type(buffer_[0]);
    }

private:
    Exchange& x_;
    // Large, so that the work waits for the connection seldom: each read is a round trip to its thread.
    std::array<char, 1 << 18> buffer_;
};

class AnswerBuffer : public std::streambuf {
public:
    explicit AnswerBuffer(Exchange& x) : x_(x), buffer_(1 << 18) { setp(buffer_.data(), buffer_.data() + buffer_.size()); }

protected:
    int_type overflow(int_type c) override {
        send();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        // Large pieces go out as they are, without a copy.
        if (n >= static_cast<std::streamsize>(buffer_.size())) {
            send();
            x_.write(std::string_view(s, static_cast<std::size_t>(n)));
            return n;
        }
        return std::streambuf::xsputn(s, n);
    }
    int sync() override {
        send();
        return 0;
    }

private:
    void send() {
        const std::size_t n = static_cast<std::size_t>(pptr() - pbase());
        if (n > 0) x_.write(std::string_view(pbase(), n));
        setp(buffer_.data(), buffer_.data() + buffer_.size());
    }
    Exchange& x_;
    std::vector<char> buffer_;
};

}  // namespace web
