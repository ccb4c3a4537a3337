#pragma once
// brixo95 serve: the HTTP server of the JSON API and the page (Boost.Beast on Asio).
#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "payroll/settings.h"
#include "web/limits.h"

namespace web {

struct ServerOptions {
    std::string bind = "127.0.0.1";
    std::uint16_t port = 8095;  // 0: a free port
    std::optional<std::string> allow_origin;
    std::vector<std::string> hosts;  // names of the server a request's Host may give, beside its addresses
    unsigned io_threads = 0;     // 0: one per usable core
    unsigned heavy_threads = 0;  // arrays, CSV, tables, PDFs computed at once; 0: a few
    unsigned heavy_waiting = 0;  // heavy requests in flight beyond those (waiting for a thread or their client); 0: 32 in all
    std::chrono::seconds header_timeout = kHeaderTimeout;  // a request's header, and a keep-alive connection's idle time
    // A body must arrive, and each piece of an answer be taken, within header_timeout and
    // a second for every this many bytes.
    std::size_t least_rate = kLeastRate;
    std::chrono::seconds grace = kGrace;       // for requests in flight after SIGINT or SIGTERM
    std::size_t max_connections = 0;          // 0: below the raised limit of open files
};

class Server {
public:
    // Binds at once; throws std::runtime_error when it cannot.
    Server(const ServerOptions& options, brixo95::Settings settings);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    std::uint16_t port() const;
    std::size_t max_connections() const;

    // From now on SIGINT and SIGTERM stop the server gracefully.
    void catch_signals();
    // Serves until stopped; returns when every connection is closed.
    void run();
    // The graceful stop: no new connections, requests in flight finish within the grace.
    void stop();

private:
    struct State;
    std::shared_ptr<State> s_;
};

// The command: settings read (`stamm` "-" from `in`), the server started, where it listens
// said on `err`. Returns the exit status.
int serve(const ServerOptions& options, const std::optional<std::string>& stamm, std::istream& in, std::ostream& err);

}  // namespace web
