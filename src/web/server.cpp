#include "web/server.h"

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstring>
#include <utility>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <future>
#include <istream>
#include <map>
#include <mutex>
#include <ostream>
#include <semaphore>
#include <set>
#include <thread>

#include "records/calc_rows.h"
#include "records/failure.h"
#include "records/settings.h"
#include "records/table_output.h"
#include "tables/wage_rows.h"
#include "web/api.h"
#include "web/assets.h"
#include "web/limits.h"
#include "web/post_request.h"
#include "web/query.h"
#include "web/request_head.h"
#include "web/streams.h"
#include "web/table_endpoint.h"

namespace web {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using net::awaitable;
using net::use_awaitable;

namespace {

using Request = http::request_parser<http::empty_body>;

// What the answer needs to know of the request once its parser has moved on.
struct Head {
    // HTTP version as major times ten plus minor, so 11 is HTTP/1.1. The defaults serve answers to
    // requests whose head could not be parsed.
    unsigned version = 11;
    std::string origin;
    bool keep_alive = false;
};
using Response = http::response<http::string_body>;

struct Connection : std::enable_shared_from_this<Connection> {
    explicit Connection(tcp::socket s) : stream(std::move(s)) {
        beast::error_code ec;
        peer = stream.socket().remote_endpoint(ec).address();
        local = stream.socket().local_endpoint(ec).address();
    }
    beast::tcp_stream stream;
    net::ip::address peer, local;
    // Only touched on the connection's thread:
    bool busy = false;       // a request is being answered
    bool head_only = false;  // it is a HEAD: the answer goes without its body
};

using Clock = std::chrono::steady_clock;

// How long sending or taking `bytes` may take: the header's time, and a second for every
// least_rate bytes.
Clock::duration allowance(const ServerOptions& o, std::uint64_t bytes) {
    return o.header_timeout + std::chrono::milliseconds(bytes * 1000 / std::max<std::uint64_t>(o.least_rate, 1));
}

// A body must keep arriving at the least rate: the time its client has taken to send it
// stays within the allowance for what it has sent. Time the server spends elsewhere (on
// the work, waiting for a thread) does not count.
class BodyClock {
public:
    explicit BodyClock(const ServerOptions& o) : o_(o) {}
    // What the next read may wait.
    Clock::duration left() const { return std::max(allowance(o_, received_) - spent_, Clock::duration::zero()); }
    void reading() { since_ = Clock::now(); }
    void read(std::size_t n) {
        spent_ += Clock::now() - since_;
        received_ += n;
    }

private:
    const ServerOptions& o_;
    std::uint64_t received_ = 0;
    Clock::duration spent_{};
    Clock::time_point since_;
};

std::string_view view(beast::string_view s) { return {s.data(), s.size()}; }

// The routes: path, the methods each takes.
struct Route {
    std::string_view path;
    std::string_view allow;
};
constexpr std::string_view kGet = "GET, HEAD";
constexpr Route kRoutes[] = {
    {"/healthz", kGet},           {"/api/v1/calc", "POST"},    {"/api/v1/table", kGet},
    {"/api/v1/income-tax", kGet}, {"/api/v1/settings", kGet},  {"/api/v1/sheet", "POST"},
    {"/api/v1/pension", "POST"},  {"/api/v1/sheets", "POST"},  {"/api/v1/explain", "POST"},
};

bool takes(std::string_view allow, http::verb method) {
    if (allow == kGet) return method == http::verb::get || method == http::verb::head;
    return method == http::verb::post;
}

// The pointer leads into the static route table, so it stays valid for the life of the program.
const Route* find_route(std::string_view path) {
    for (const Route& r : kRoutes)
        if (r.path == path) return &r;
    return nullptr;
}

// The threads of the heavy pool that may compute at once. Work waiting for its client
// gives its permit back meanwhile, so a slow client holds no computing.
using Permits = std::counting_semaphore<>;

// Runs f on the heavy pool, with a permit, and resumes the coroutine on its own executor
// with the result.
template <class R, class F>
awaitable<R> on_pool(net::thread_pool& pool, Permits& permits, F&& f) {
    auto start = [&pool, &permits](auto handler, auto f) {
        net::post(pool, [&permits, f = std::move(f), handler = std::move(handler)]() mutable {
            std::exception_ptr e;
            R r{};
            permits.acquire();
            try {
                r = f();
            } catch (...) {
                e = std::current_exception();
            }
            permits.release();
            auto ex = net::get_associated_executor(handler);
            net::dispatch(ex, [handler = std::move(handler), e, r = std::move(r)]() mutable {
                std::move(handler)(e, std::move(r));
            });
        });
    };
    co_return co_await net::async_initiate<const net::use_awaitable_t<>&, void(std::exception_ptr, R)>(
        start, use_awaitable, std::forward<F>(f));
}

// A body being read as it arrives, with what came of it before the work started.
struct StreamedBody {
    StreamedBody(beast::flat_buffer& b, http::request_parser<http::buffer_body>& p, const ServerOptions& o)
        : buffer(b), parser(p), clock(o) {}
    beast::flat_buffer& buffer;
    http::request_parser<http::buffer_body>& parser;
    BodyClock clock;
    std::string first;
    std::size_t taken = 0;  // of first
};

// A connection as work on the heavy pool sees it: every step runs on the connection's
// thread while the work waits, without its permit.
class ConnectionExchange : public Exchange {
public:
    ConnectionExchange(Connection& c, StreamedBody* body, const ServerOptions& options, Permits& permits, Response head)
        : c_(c), body_(body), options_(options), permits_(permits), head_(std::move(head)) {
        head_.chunked(true);
    }

    std::size_t read(char* data, std::size_t size) override {
        if (!body_) return 0;
        if (body_->taken < body_->first.size()) {
            const std::size_t n = std::min(size, body_->first.size() - body_->taken);
            std::copy_n(body_->first.data() + body_->taken, n, data);
            body_->taken += n;
            return n;
        }
        for (;;) {
            if (body_->parser.is_done()) return 0;
            auto& b = body_->parser.get().body();
            b.data = data;
            b.size = size;
            beast::error_code ec = on_connection([&](auto done) {
                body_->clock.reading();
                c_.stream.expires_after(body_->clock.left());
                http::async_read(c_.stream, body_->buffer, body_->parser, [this, done](beast::error_code e, std::size_t n) {
                    body_->clock.read(n);
                    done(e);
                });
            });
            if (ec == http::error::need_buffer) ec = {};
            if (ec == http::error::body_limit) throw StreamError(StreamError::Kind::too_large, "the body is too large");
            if (ec) throw StreamError(StreamError::Kind::broken, "the body could not be read: " + ec.message());
            const std::size_t n = size - b.size;
            if (n > 0) return n;
        }
    }

    void write(std::string_view bytes) override {
        if (bytes.empty()) return;
        start();
        const auto chunk = http::make_chunk(net::const_buffer(bytes.data(), bytes.size()));
        check(on_connection([&](auto done) {
            c_.stream.expires_after(allowance(options_, bytes.size()));
            net::async_write(c_.stream, chunk, [done](beast::error_code e, std::size_t) { done(e); });
        }));
    }

    // The end of the answer.
    void finish() {
        start();
        const auto last = http::make_chunk_last();
        check(on_connection([&](auto done) {
            c_.stream.expires_after(options_.header_timeout);
            net::async_write(c_.stream, last, [done](beast::error_code e, std::size_t) { done(e); });
        }));
    }

    // Once this is true the status line may be on its way, and a refusal can no longer take its
    // place.
    bool started() const { return started_; }

private:
    void start() {
        if (started_) return;
        started_ = true;
        http::response_serializer<http::string_body> sr(head_);
        check(on_connection([&](auto done) {
            c_.stream.expires_after(options_.header_timeout);
            http::async_write_header(c_.stream, sr, [done](beast::error_code e, std::size_t) { done(e); });
        }));
    }

    static void check(beast::error_code ec) {
        // The exception unwinds the computation that is writing, so work for a client that has
        // gone stops at its next write.
        if (ec) throw StreamError(StreamError::Kind::broken, "the answer could not be sent: " + ec.message());
    }

    template <class Start>
    beast::error_code on_connection(Start start_op) {
        std::promise<beast::error_code> p;
        auto done = [&p](beast::error_code ec) { p.set_value(ec); };
        permits_.release();
        net::post(c_.stream.get_executor(), [&] { start_op(done); });
        const beast::error_code ec = p.get_future().get();
        permits_.acquire();
        return ec;
    }

    Connection& c_;
    StreamedBody* body_;
    const ServerOptions& options_;
    Permits& permits_;
    Response head_;
    bool started_ = false;
};

// What a streamed answer came to.
struct Streamed {
    bool done = false;              // the answer went out whole
    std::optional<Answer> refusal;  // nothing was sent yet: this answer instead
};

// Raises the soft limit to the hard one where allowed and returns what is then in force, or 1024
// if the limit can't be read.
std::size_t open_file_limit() {
    rlimit r{};
    if (getrlimit(RLIMIT_NOFILE, &r) != 0) return 1024;
    // As many as the system lets this process have: idle clients must not lock others out.
    if (r.rlim_cur < r.rlim_max) {
        rlimit raised = r;
        // Without a hard limit the target is 1048576 files, or the present soft limit if that is
        // higher.
        raised.rlim_cur = r.rlim_max == RLIM_INFINITY ? std::max<rlim_t>(r.rlim_cur, 1 << 20) : r.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) r = raised;
    }
    // Unlimited is reported as 1048576, so that the caller can calculate with it.
    return r.rlim_cur == RLIM_INFINITY ? std::size_t{1} << 20 : static_cast<std::size_t>(r.rlim_cur);
}

}  // namespace

struct Server::State : std::enable_shared_from_this<Server::State> {
    State(const ServerOptions& o, brixo95::Settings m)
        : options(o),
          settings(std::move(m)),
          io_threads(o.io_threads ? o.io_threads : tables::usable_cores()),
          heavy_threads(o.heavy_threads ? o.heavy_threads : std::clamp(tables::usable_cores() / 2, 1u, 4u)),
          heavy_limit(heavy_threads + (o.heavy_waiting ? o.heavy_waiting : std::max(kHeavyPlaces - heavy_threads, heavy_threads))),
          contexts(make_contexts(io_threads)),
          control(net::make_strand(*contexts.front())),
          acceptor(control),
          grace_timer(control),
          heavy(heavy_limit),
          permits(heavy_threads) {
        const std::size_t files = open_file_limit();
        // Room below the limit for the listening socket, the threads' and the work's files.
        const std::size_t room = files > 256 ? files - 128 : files / 2;
        max_connections = o.max_connections ? std::min(o.max_connections, room) : std::min<std::size_t>(room, kMostConnections);
        const tcp::endpoint at(net::ip::make_address(o.bind), o.port);
        acceptor.open(at.protocol());
        acceptor.set_option(tcp::acceptor::reuse_address(true));
        acceptor.bind(at);
        acceptor.listen(net::socket_base::max_listen_connections);
        host_names.push_back("localhost");
        host_addresses = {net::ip::make_address("127.0.0.1"), net::ip::make_address("::1")};
        for (const std::string& name : o.hosts) {
            const HostName h = read_host(name);
            if (h.address) host_addresses.push_back(*h.address);
            else host_names.push_back(h.name);
        }
        any_address = at.address().is_unspecified();
        if (any_address) {
            for (const net::ip::address& a : own_addresses()) host_addresses.push_back(a);
        } else {
            host_addresses.push_back(plain_address(at.address()));
        }
    }

    ServerOptions options;
    const brixo95::Settings settings;
    const unsigned io_threads, heavy_threads, heavy_limit;
    std::size_t max_connections = 0;
    // One for each I/O thread, run by it alone: a connection lives on one thread from accept
    // to close, and what it waits for wakes no other thread.
    std::vector<std::unique_ptr<net::io_context>> contexts;
    // Keep the contexts running while connections may still be handed to them.
    std::vector<net::executor_work_guard<net::io_context::executor_type>> keep_running;
    std::size_t next_context = 0;  // the control strand's: where the next connection goes
    net::strand<net::io_context::executor_type> control;
    tcp::acceptor acceptor;
    net::steady_timer grace_timer;
    std::unique_ptr<net::signal_set> signals;
    net::thread_pool heavy;  // a thread for each place
    Permits permits;
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::set<std::shared_ptr<Connection>> connections;
    // What a request's Host may name: the server's names (lower case) and addresses.
    std::vector<std::string> host_names;
    std::vector<net::ip::address> host_addresses;
    bool any_address = false;  // listening on all of them: the machine's own addresses

    // The places for heavy work, and how many each client holds.
    std::mutex heavy_mutex;
    unsigned heavy_in_use = 0;
    std::map<net::ip::address, unsigned> heavy_held;

    // A place on the heavy pool, given back when it goes.
    struct HeavySlot {
        State* s = nullptr;
        net::ip::address client;
        HeavySlot() = default;
        HeavySlot(State* st, const net::ip::address& from) : s(st), client(from) {}
        HeavySlot(HeavySlot&& o) noexcept : s(std::exchange(o.s, nullptr)), client(o.client) {}
        ~HeavySlot() {
            if (!s) return;
            std::lock_guard lock(s->heavy_mutex);
            --s->heavy_in_use;
            if (--s->heavy_held[client] == 0) s->heavy_held.erase(client);
        }
        explicit operator bool() const { return s != nullptr; }
    };
    // A place, unless all are taken or the client holds its share already: the places
    // shared evenly among the clients holding some, and never more than half of them, so
    // that another client always finds room.
    HeavySlot heavy_slot(const net::ip::address& peer) {
        const net::ip::address client = client_of(peer);
        std::lock_guard lock(heavy_mutex);
        const auto held = heavy_held.find(client);
        const std::size_t clients = heavy_held.size() + (held == heavy_held.end() ? 1 : 0);
        const unsigned share = std::max(1u, static_cast<unsigned>(heavy_limit / std::max<std::size_t>(clients, 2)));
        if (heavy_in_use >= heavy_limit || (held != heavy_held.end() && held->second >= share)) return HeavySlot();
        ++heavy_in_use;
        ++heavy_held[client];
        return HeavySlot(this, client);
    }

    // Spreads a heavy request's parts over the heavy threads free to compute. The request's
    // own thread takes parts until none is left; another thread helps only while it holds a
    // permit, so that no more threads compute than there are permits, and the request never
    // waits for a part that no thread has taken.
    void spread(std::size_t n, const std::function<void(std::size_t)>& part) {
        struct Parts {
            std::atomic<std::size_t> next{0};
            std::size_t n = 0;
            const std::function<void(std::size_t)>* part = nullptr;  // only while parts are left
            std::mutex mutex;
            std::condition_variable finished;
            std::size_t done = 0;
            std::exception_ptr failed;
            void take() {
                for (std::size_t p; (p = next.fetch_add(1)) < n;) {
                    std::exception_ptr e;
                    try {
                        (*part)(p);
                    } catch (...) {
                        e = std::current_exception();
                    }
                    std::lock_guard lock(mutex);
                    if (e && !failed) failed = e;
                    if (++done == n) finished.notify_all();
                }
            }
        };
        auto parts = std::make_shared<Parts>();
        parts->n = n;
        parts->part = &part;
        const std::size_t helpers = std::min<std::size_t>(n, heavy_threads) - 1;
        for (std::size_t k = 0; k < helpers; ++k)
            net::post(heavy, [parts, this] {
                if (parts->next.load() >= parts->n || !permits.try_acquire()) return;
                parts->take();
                permits.release();
            });
        parts->take();
        std::unique_lock lock(parts->mutex);
        parts->finished.wait(lock, [&] { return parts->done == parts->n; });
        if (parts->failed) std::rethrow_exception(parts->failed);
    }

    // Whether a request's Host names this server.
    bool names_server(const HostName& h, const Connection& c) const {
        if (h.address)
            return std::find(host_addresses.begin(), host_addresses.end(), *h.address) != host_addresses.end() ||
                   (any_address && *h.address == plain_address(c.local));
        return std::find(host_names.begin(), host_names.end(), h.name) != host_names.end();
    }

    awaitable<void> accept_loop() {
        auto self = shared_from_this();
        for (;;) {
            beast::error_code ec;
            net::io_context& home = *contexts[next_context];
            tcp::socket socket = co_await acceptor.async_accept(home, net::redirect_error(use_awaitable, ec));
            if (stopping) co_return;
            if (ec) {
                // Out of files for a moment (or another passing fault): wait, go on.
                net::steady_timer pause(control, std::chrono::milliseconds(50));
                co_await pause.async_wait(net::redirect_error(use_awaitable, ec));
                continue;
            }
            auto c = std::make_shared<Connection>(std::move(socket));
            {
                std::lock_guard lock(mutex);
                if (connections.size() >= max_connections) continue;  // closed as it goes
                connections.insert(c);
            }
            next_context = (next_context + 1) % contexts.size();
            net::co_spawn(c->stream.get_executor(), session(c.get()), net::detached);
        }
    }

    static std::vector<std::unique_ptr<net::io_context>> make_contexts(unsigned n) {
        std::vector<std::unique_ptr<net::io_context>> v;
        for (unsigned k = 0; k < std::max(n, 1u); ++k) v.push_back(std::make_unique<net::io_context>(1));
        return v;
    }

    // On the control strand, once stopping and every connection is closed: the threads end
    // when their last work is done.
    void let_threads_end() {
        keep_running.clear();
        grace_timer.cancel();
    }

    void begin_stop() {
        if (stopping.exchange(true)) return;
        beast::error_code ec;
        acceptor.close(ec);
        if (signals) signals->cancel(ec);
        std::vector<std::shared_ptr<Connection>> open;
        {
            std::lock_guard lock(mutex);
            open.assign(connections.begin(), connections.end());
        }
        // Idle connections close now; a request in flight finishes and closes then.
        for (auto& c : open)
            net::post(c->stream.get_executor(), [c] {
                if (!c->busy) c->stream.socket().close();
            });
        if (open.empty()) return let_threads_end();
        grace_timer.expires_after(options.grace);
        grace_timer.async_wait([self = shared_from_this()](beast::error_code e) {
            if (e) return;
            std::lock_guard lock(self->mutex);
            for (auto& c : self->connections)
                net::post(c->stream.get_executor(), [c] { c->stream.socket().close(); });
        });
    }

    void closed(const std::shared_ptr<Connection>& c) {
        std::lock_guard lock(mutex);
        connections.erase(c);
        if (stopping && connections.empty()) net::post(control, [self = shared_from_this()] { self->let_threads_end(); });
    }

    void add_common_headers(Response& res, const Head& h) const {
        // WebAssembly compiles only where the policy allows it; eval stays forbidden.
        res.set("Content-Security-Policy", "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'");
        res.set("X-Content-Type-Options", "nosniff");
        res.set(http::field::cache_control, "no-store");
        if (options.allow_origin) {
            const std::string& origin = h.origin;
            if (!origin.empty() && (*options.allow_origin == "*" || origin == *options.allow_origin)) {
                res.set(http::field::access_control_allow_origin, origin);
                res.set(http::field::vary, "Origin");
            }
        }
    }

    Response response(const Head& h, const Answer& a, bool keep) const {
        Response res{static_cast<http::status>(a.status), h.version};
        add_common_headers(res, h);
        res.set(http::field::content_type, a.content_type);
        // These come after the common headers and the content type, so an answer may replace
        // either.
        for (const auto& [name, value] : a.headers) res.set(name, value);
        res.body() = a.body;
        // Once a stop has begun, each new answer tells the client that the connection will close.
        res.keep_alive(keep && !stopping);
        // Sets Content-Length from the body, so it must come after the body is in place.
        res.prepare_payload();
        return res;
    }

    // Reads what is left of a body (up to a bound) and throws it away, so that the client,
    // still sending, sees the answer rather than a reset connection.
    static awaitable<void> drain(Connection& c, beast::flat_buffer& buffer) {
        beast::error_code ec;
        // Closing the sending side first tells the client that the answer is complete while its
        // own bytes are still being taken in.
        c.stream.socket().shutdown(tcp::socket::shutdown_send, ec);
        c.stream.expires_after(kDrainTime);
        std::uint64_t read = 0;
        // Body bytes that came in along with the head are dropped first.
        buffer.consume(buffer.size());
        while (read < kMostDrained) {
            // The bytes are never committed to the buffer, so each round reuses the same space and
            // memory stays flat however much arrives.
            const std::size_t n = co_await c.stream.async_read_some(buffer.prepare(1 << 16), net::redirect_error(use_awaitable, ec));
            if (ec) break;
            read += n;
        }
    }

    // The set of connections holds it until it ends. (A plain pointer: GCC 12 mishandles a
    // coroutine's class-type parameters.)
    awaitable<void> session(Connection* raw) {
        auto self = shared_from_this();
        const std::shared_ptr<Connection> c = raw->shared_from_this();
        beast::flat_buffer buffer;
        try {
            while (!stopping) {
                c->busy = false;
                c->head_only = false;
                Request req;
                req.header_limit(kHeaderLimit);
                req.body_limit(std::numeric_limits<std::uint64_t>::max());  // each route sets its own
                c->stream.expires_after(options.header_timeout);
                beast::error_code ec;
                co_await http::async_read_header(c->stream, buffer, req, net::redirect_error(use_awaitable, ec));
                if (ec) {
                    if (ec != net::error::operation_aborted && ec != beast::error::timeout && ec != http::error::end_of_stream &&
                        ec != net::error::eof && ec != net::error::connection_reset && ec != net::error::bad_descriptor) {
                        // Not HTTP, or a header too large: say so once.
                        c->busy = true;
                        Answer a = error_answer(ec == http::error::header_limit ? 431 : 400,
                                                records::message("the request is not HTTP as this server reads it: {1}", {ec.message()}));
                        Response res = response(Head{}, a, false);
                        co_await send(*c, std::move(res));
                    }
                    break;
                }
                c->busy = true;
                c->stream.expires_never();
                if (!co_await answer(*c, buffer, req)) break;
                // An idle connection keeps no room a large body needed.
                if (buffer.capacity() > kHeaderLimit) buffer.shrink_to_fit();
            }
        } catch (const std::exception&) {
            // The connection failed mid-answer: nothing to tell anyone.
        }
        beast::error_code ec;
        c->stream.socket().shutdown(tcp::socket::shutdown_both, ec);
        c->stream.socket().close(ec);
        closed(c);
    }

    // An answer, taken by the client at the least rate; to a HEAD, its head alone.
    awaitable<void> send(Connection& c, Response&& res) {
        c.stream.expires_after(allowance(options, c.head_only ? 0 : res.body().size()));
        if (c.head_only) {
            http::response_serializer<http::string_body> sr(res);
            co_await http::async_write_header(c.stream, sr, use_awaitable);
        } else {
            co_await http::async_write(c.stream, res, use_awaitable);
        }
    }

    // Reads a body until it is done or its buffer is full (need_buffer), at the least rate.
    template <class Body>
    static awaitable<beast::error_code> read_body(Connection& c, beast::flat_buffer& buffer, http::request_parser<Body>& body,
                                                  BodyClock& clock) {
        // Room to read the body in large pieces: left to itself the buffer stays at the size
        // of the header, as the parser takes each piece out, and a body comes 512 bytes a read.
        const std::uint64_t left = body.content_length_remaining().value_or(kBodyPiece);
        const std::size_t room = static_cast<std::size_t>(std::min<std::uint64_t>(left, kBodyPiece));
        if (buffer.capacity() - buffer.size() < room) buffer.reserve(buffer.size() + room);
        beast::error_code ec;
        // What came with the header is parsed at once, without a read and its timer: a
        // small body usually comes whole with it.
        while (!body.is_done() && buffer.size() > 0) {
            const std::size_t used = body.put(buffer.data(), ec);
            buffer.consume(used);
            if (ec == http::error::need_more) ec = {};
            if (ec || used == 0) break;
        }
        while (!ec && !body.is_done()) {
            clock.reading();
            c.stream.expires_after(clock.left());
            clock.read(co_await http::async_read_some(c.stream, buffer, body, net::redirect_error(use_awaitable, ec)));
        }
        co_return ec;
    }

    // One request being answered.
    struct Exchange {
        // The references lead into the frames of session() and answer(), which stay suspended
        // until the answer is finished.
        Connection& c;
        beast::flat_buffer& buffer;
        Request& req;
        Head h;
        bool has_body;
    };

    // An answer that does not read the body: the connection cannot go on after one.
    // Parameters are references: the callers await at once, and GCC 12 destroys a coroutine's
    // class-type parameter built from a temporary twice.
    awaitable<bool> refuse(Exchange& x, const Answer& a) {
        const bool body_left = x.has_body;
        Response res = response(x.h, a, x.h.keep_alive && !body_left);
        co_await send(x.c, std::move(res));
        if (body_left) {
            co_await drain(x.c, x.buffer);
            x.has_body = false;
            co_return false;
        }
        co_return x.h.keep_alive;
    }

    // Answers one request; returns whether the connection stays open for the next.
    awaitable<bool> answer(Connection& c, beast::flat_buffer& buffer, Request& req) {
        const auto& head = req.get();
        const std::string target(view(head.target()));
        const std::string_view path = path_of(target);
        const bool has_body = req.chunked() || (req.content_length() && *req.content_length() > 0);
        Exchange x{c, buffer, req, Head{head.version(), std::string(view(head[http::field::origin])), head.keep_alive()},
                   has_body};
        c.head_only = head.method() == http::verb::head;

        // A body this server cannot frame is never read as requests: it is read and dropped,
        // and the connection closes.
        if (const unsigned status = transfer_coding_refusal(head)) {
            x.has_body = true;
            const Answer reply = error_answer(status, status == 501 ? records::message("Transfer-Encoding: only chunked is read")
                                                                    : records::message("Transfer-Encoding: chunked once and last, and not in a version 1.0 request"));
            co_return co_await refuse(x, reply);
        }
        // Only requests for this server are answered, so that a page of another site cannot
        // reach it under a name of its own (DNS rebinding).
        const HostName host = head.count(http::field::host) == 1 ? read_host(view(head[http::field::host])) : HostName{};
        if (!host.valid) {
            x.h.keep_alive = false;
            const Answer reply = error_answer(400, records::message("Host: give the server's name, once"));
            co_return co_await refuse(x, reply);
        }
        if (!names_server(host, c)) {
            const Answer reply = error_answer(421, records::message("Host: {1} is not a name of this server (brixo95 serve --host NAME adds one)",
                                                                    {view(head[http::field::host])}));
            co_return co_await refuse(x, reply);
        }

        if (const Asset* asset = find_asset(path); asset && !find_route(path)) {
            if (!takes(kGet, head.method())) {
                const Answer reply = not_allowed(kGet);
                co_return co_await refuse(x, reply);
            }
            const Answer reply = {200, std::string(asset->type), std::string(asset->body), {}};
            co_return co_await refuse(x, reply);
        }
        const Route* route = find_route(path);
        if (!route) {
            const Answer reply = error_answer(404, records::message("no such path: {1}", {path}));
            co_return co_await refuse(x, reply);
        }
        if (head.method() == http::verb::options && options.allow_origin) {
            Answer a{204, "text/plain", "", {}};
            a.headers = {{"Access-Control-Allow-Methods", std::string(route->allow)},
                         {"Access-Control-Allow-Headers", "Content-Type"},
                         {"Access-Control-Max-Age", "600"}};
            co_return co_await refuse(x, a);
        }
        if (!takes(route->allow, head.method())) {
            const Answer reply = not_allowed(route->allow);
            co_return co_await refuse(x, reply);
        }

        const auto query = query_of(target);
        // ?german=1: the request's texts are numbers as German writes them.
        const std::optional<bool> german = flag_value(query_value(query, "german"));
        if (!german) {
            const Answer reply = flag_refusal("german");
            co_return co_await refuse(x, reply);
        }
        const NumberReading strings = *german ? NumberReading::german : NumberReading::point;
        if (path == "/healthz") {
            const Answer reply = {200, "text/plain; charset=utf-8", "ok", {}};
            co_return co_await refuse(x, reply);
        }
        if (path == "/api/v1/settings") {
            const Answer reply = web::settings(settings);
            co_return co_await refuse(x, reply);
        }
        if (path == "/api/v1/income-tax")
            {
            const Answer reply = income_tax(query_value(query, "income"), query_value(query, "splitting"), strings);
            co_return co_await refuse(x, reply);
        }
        if (path == "/api/v1/table") {
            // A body on a GET is no request of its own: dropped, and the connection closes.
            if (x.has_body) x.h.keep_alive = false;
            const bool keep = co_await table(x, query, strings);
            if (x.has_body) co_await drain(c, buffer);
            co_return keep;
        }
        co_return co_await calc(x, query, path, strings);
    }

    // The head of an answer sent as it is computed.
    Response streamed_head(const Head& h, const char* type) const {
        Response head{http::status::ok, h.version};
        add_common_headers(head, h);
        head.set(http::field::content_type, type);
        head.keep_alive(h.keep_alive && !stopping);
        return head;
    }

    static Answer not_allowed(std::string_view allow) {
        Answer a = error_answer(405, records::message("this path takes only {1}", {allow}));
        a.headers.emplace_back("Allow", std::string(allow));
        return a;
    }

    static Answer busy() {
        Answer a = error_answer(503, records::message("the server is busy with other large requests; try again shortly"));
        a.headers.emplace_back("Retry-After", "1");
        return a;
    }

    awaitable<bool> table(Exchange& x, const std::vector<std::pair<std::string, std::string>>& query,
                          NumberReading strings) {
        Connection& c = x.c;
        const Head& h = x.h;
        const TableRequest t = table_request(query, settings, strings);
        if (t.refusal) co_return co_await refuse(x, *t.refusal);
        const std::string& format = t.format;
        const records::TableArguments& args = t.args;
        if (format == "pdf") {
            auto work = [&] { return web::table_pdf(args.number, args.from, args.to, settings); };
            Answer a;
            HeavySlot slot = heavy_slot(c.peer);
            if (!slot) a = busy();
            else a = co_await on_pool<Answer>(heavy, permits, work);
            const bool keep = h.keep_alive && !stopping;
            Response res = response(h, a, keep);
            co_await send(c, std::move(res));
            co_return keep;
        }
        Response streamed = streamed_head(h, format == "csv" ? "text/csv; charset=utf-8" : "application/jsonl; charset=utf-8");
        if (c.head_only) {
            streamed.chunked(true);
            co_await send(c, std::move(streamed));
            co_return h.keep_alive && !stopping;
        }
        HeavySlot slot = heavy_slot(c.peer);
        if (!slot) {
            const Answer reply = busy();
            co_return co_await refuse(x, reply);
        }
        ConnectionExchange stream(c, nullptr, options, permits, std::move(streamed));
        const records::TableStyle& style = t.style;
        auto work = [&] {
            try {
                AnswerBuffer answer(stream);
                std::ostream out(&answer);
                out.exceptions(std::ios::badbit);
                records::write_table(out, args, style);
                out.flush();
                stream.finish();
                return true;
            } catch (const std::exception&) {
                return false;
            }
        };
        const bool done = co_await on_pool<bool>(heavy, permits, work);
        co_return done && h.keep_alive && !stopping;
    }

    // POST: calc's JSON or CSV, the sheet, the comparison.
    awaitable<bool> calc(Exchange& x, const std::vector<std::pair<std::string, std::string>>& query,
                         std::string_view path, NumberReading strings) {
        Connection& c = x.c;
        beast::flat_buffer& buffer = x.buffer;
        Request& req = x.req;
        const Head& h = x.h;
        const auto& head = req.get();
        const std::optional<std::uint64_t> length =
            req.content_length() ? std::optional<std::uint64_t>(*req.content_length()) : std::nullopt;
        const PostRequest post = post_request(query, path, view(head[http::field::content_type]), length);
        if (post.refusal) co_return co_await refuse(x, *post.refusal);
        const bool euro = post.euro;
        const std::optional<std::string>& format = post.format;
        const bool csv = post.csv;
        if (beast::iequals(head[http::field::expect], "100-continue")) {
            static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
            c.stream.expires_after(options.header_timeout);
            co_await net::async_write(c.stream, net::buffer(kContinue), use_awaitable);
        }
        if (csv) co_return co_await calc_csv(x, euro, strings, post.employer);

        // The whole body is read before the work takes a place.
        http::request_parser<http::string_body> body(std::move(req));
        body.body_limit(post.staff ? kCsvBodyLimit : kJsonBodyLimit);
        BodyClock clock(options);
        const beast::error_code ec = co_await read_body(c, buffer, body, clock);
        if (ec == http::error::body_limit) {
            Answer a = too_large(post.staff);
            Response res = response(h, a, false);
            co_await send(c, std::move(res));
            co_await drain(c, buffer);
            co_return false;
        }
        if (ec) co_return false;
        c.stream.expires_never();
        const std::string& text = body.get().body();
        const std::size_t first = text.find_first_not_of(" \t\r\n");
        const bool sheet = path == "/api/v1/sheet";
        // The sheet as a PDF, or its figures as JSON (the page's result column).
        const bool sheet_json = sheet && format == "json";
        // Arrays and PDFs are heavy work, off the connections' threads.
        const bool heavy_work = post.staff || (sheet && !sheet_json) ||
                                (path == "/api/v1/calc" && first != std::string::npos && text[first] == '[');
        auto work = [&] {
            const std::string_view type = view(body.get()[http::field::content_type]);
            if (post.staff) return path == "/api/v1/sheets" ? staff_sheets(type, text, post, settings, strings)
                                                            : staff_calc(type, text, post, settings, strings);
            if (sheet_json) return web::sheet_figures(text, settings, strings, post.employer);
            if (sheet) return web::sheet(text, settings, strings, post.explain);
            if (path == "/api/v1/pension") return web::pension(text, settings, strings);
            if (path == "/api/v1/explain") return web::explain(text, settings, strings);
            if (!heavy_work) return calc_json(text, euro, settings, strings, post.employer);
            return calc_json(text, euro, settings, strings, post.employer,
                             [this](std::size_t n, const std::function<void(std::size_t)>& part) { spread(n, part); });
        };
        Answer a;
        if (heavy_work) {
            HeavySlot slot = heavy_slot(c.peer);
            if (!slot) a = busy();
            else a = co_await on_pool<Answer>(heavy, permits, work);
        } else {
            a = work();
        }
        const bool keep = h.keep_alive && !stopping;
        Response res = response(h, a, keep);
        co_await send(c, std::move(res));
        co_return keep;
    }

    awaitable<bool> calc_csv(Exchange& ex, bool euro, NumberReading strings, bool employer) {
        Connection& c = ex.c;
        beast::flat_buffer& buffer = ex.buffer;
        Request& req = ex.req;
        const Head& h = ex.h;
        http::request_parser<http::buffer_body> body(std::move(req));
        body.body_limit(kCsvBodyLimit);
        StreamedBody in(buffer, body, options);
        // The body's first piece, or a short body whole, comes before the request takes a place.
        in.first.resize(kFirstPiece);
        body.get().body().data = in.first.data();
        body.get().body().size = in.first.size();
        const beast::error_code ec = co_await read_body(c, buffer, body, in.clock);
        if (ec && ec != http::error::need_buffer) co_return false;
        in.first.resize(in.first.size() - body.get().body().size);
        HeavySlot slot = heavy_slot(c.peer);
        if (!slot) {
            const bool read = body.is_done();
            Response res = response(h, busy(), read && h.keep_alive);
            co_await send(c, std::move(res));
            if (!read) co_await drain(c, buffer);
            co_return read && h.keep_alive && !stopping;
        }
        const bool keep = h.keep_alive && !stopping;
        ConnectionExchange stream(c, &in, options, permits, streamed_head(h, "text/csv; charset=utf-8"));
        auto work = [&] {
            Streamed s;
            try {
                BodyBuffer in_buffer(stream);
                std::istream in(&in_buffer);
                in.exceptions(std::ios::badbit);
                AnswerBuffer answer(stream);
                std::ostream out(&answer);
                out.exceptions(std::ios::badbit);
                records::calculate_csv(in, out, records::CalcStyle{records::Format::csv, euro, {}}, settings, strings,
                                       employer);
                out.flush();
                stream.finish();
                s.done = true;
            } catch (const StreamError& e) {
                if (!stream.started() && e.kind == StreamError::Kind::too_large) s.refusal = too_large(true);
            } catch (const records::Failure& e) {
                if (!stream.started()) s.refusal = error_answer(400, e.words);
            } catch (const std::exception&) {
            }
            return s;
        };
        const Streamed r = co_await on_pool<Streamed>(heavy, permits, work);
        if (r.refusal) {
            Response res = response(h, *r.refusal, false);
            co_await send(c, std::move(res));
            if (!body.is_done()) co_await drain(c, buffer);
            co_return false;
        }
        co_return r.done && body.is_done() && keep;
    }
};

Server::Server(const ServerOptions& options, brixo95::Settings settings)
    : s_(std::make_shared<State>(options, std::move(settings))) {}

// Waits for the pool's threads before this owner lets go of the state they work on.
Server::~Server() { s_->heavy.join(); }

// Asks the socket, so a configured port of 0 yields the one the system picked.
std::uint16_t Server::port() const { return s_->acceptor.local_endpoint().port(); }
std::size_t Server::max_connections() const { return s_->max_connections; }

void Server::catch_signals() {
    s_->signals = std::make_unique<net::signal_set>(s_->control, SIGINT, SIGTERM);
    // The wait is for one signal and its handler runs on the control strand, as begin_stop()
    // requires.
    s_->signals->async_wait([s = s_](beast::error_code ec, int) {
        if (!ec) s->begin_stop();
    });
}

void Server::run() {
    for (auto& context : s_->contexts) s_->keep_running.push_back(net::make_work_guard(*context));
    net::co_spawn(s_->control, s_->accept_loop(), net::detached);
    std::vector<std::thread> threads;
    for (std::size_t k = 1; k < s_->contexts.size(); ++k) threads.emplace_back([this, k] { s_->contexts[k]->run(); });
    s_->contexts.front()->run();
    for (std::thread& t : threads) t.join();
    s_->heavy.join();
}

void Server::stop() {
    // Only posts the request, so it may be called from another thread and returns before the stop
    // is complete.
    net::post(s_->control, [s = s_] { s->begin_stop(); });
}

int serve(const ServerOptions& options, const std::optional<std::string>& stamm, std::istream& in, std::ostream& err) {
    for (const std::string& name : options.hosts)
        if (!read_host(name).valid) {
            err << "brixo95: --host " << name << " is no host name\n";
            return records::status_failed;
        }
    brixo95::Settings m;
    try {
        m = records::load_settings(stamm ? std::optional<std::filesystem::path>(*stamm) : std::nullopt,
                                   [&in]() -> std::istream& { return in; });
    } catch (const records::Failure& e) {
        err << "brixo95: " << e.what() << '\n';
        return records::status_failed;
    }
#ifdef __GLIBC__
    // Large blocks (PDFs, arrays, their answers) go back to the system when freed, and so
    // does the free top of each thread's arena. Left to itself the C library raises both
    // thresholds as large blocks come and go (some go before the server starts), keeps
    // them in its arenas, one for each thread, and the resident size stays at the peak of
    // a load.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
#endif
    std::unique_ptr<Server> server;
    net::ip::address address;
    try {
        address = net::ip::make_address(options.bind);
    } catch (const std::exception&) {
        err << "brixo95: --bind " << options.bind << " is no IP address\n";
        return records::status_failed;
    }
    try {
        server = std::make_unique<Server>(options, std::move(m));
    } catch (const std::exception& e) {
        err << "brixo95: cannot listen on " << options.bind << " port " << options.port << ": " << e.what() << '\n';
        return records::status_failed;
    }
    const std::string host = address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
    if (!address.is_loopback())
        err << "brixo95: warning: " << host
            << " can be reached from other machines, and the API has no authentication: anyone who reaches it can use it\n";
    server->catch_signals();  // before anyone is told where to connect
    err << "brixo95: listening on http://" << host << ":" << server->port() << "/" << std::endl;
    server->run();
    err << "brixo95: stopped" << std::endl;
    return records::status_ok;
}

}  // namespace web
