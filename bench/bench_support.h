#pragma once
// Shared by the benchmarks that start the program: a folder with the shipped settings,
// and a pseudo terminal for the terminal backend.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

// A folder in the temporary directory holding the shipped 1995 settings, made once per
// name.
inline std::filesystem::path settings_folder(const std::string& name) {
    auto d = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(d);
    std::ofstream(d / "Stamm.dat", std::ios::binary)
        << "\"AOK\",13.4,\"BKK\",12.8,\"IKK\",13.2,\"DAK\",13.6,\"BEK\",13.5,1\r\n"
           "9,7,.15,1000,20,1,0\r\n";
    return d;
}

// A pseudo terminal of 80 x 25: the program holds the slave side, the benchmark types
// keys into the master side and counts the bytes that come out of it.
struct Terminal {
    int master = -1;
    std::FILE* in = nullptr;
    std::FILE* out = nullptr;
    long total = 0;
    Terminal() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) std::abort();
        const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
        if (slave < 0) std::abort();
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        ::ioctl(slave, TIOCSWINSZ, &size);
        in = ::fdopen(slave, "r");
        out = ::fdopen(::dup(slave), "w");
        ::fcntl(master, F_SETFL, O_NONBLOCK);
    }
    ~Terminal() {
        std::fclose(in);
        std::fclose(out);
        ::close(master);
    }
    void type(const char* bytes) {
        if (::write(master, bytes, std::char_traits<char>::length(bytes)) < 0) std::abort();
    }
    // All bytes the program has sent so far.
    long sent() {
        std::fflush(out);
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0) break;
            total += n;
        }
        return total;
    }
};
