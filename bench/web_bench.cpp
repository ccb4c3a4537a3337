// brixo95 serve: one case per request on keep-alive connections against GET /healthz on
// the same server, and an array of 10,000 cases against `brixo95 calc` on the same cases.
#include <benchmark/benchmark.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <sstream>
#include <thread>

#include "bench_support.h"
#include "cli/command_line.h"
#include "payroll/brixo95.h"
#include "web/server.h"

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
using tcp = boost::asio::ip::tcp;

std::filesystem::path stamm() { return settings_folder("brixo_web_bench") / "Stamm.dat"; }

// One server for the whole run, on a free loopback port.
struct RunningServer {
    RunningServer() : server(options(), brixo95::read_settings(stamm())), thread([this] { server.run(); }) {}
    ~RunningServer() {
        // run() must return before join() can, and destroying a thread that is still joinable
        // would terminate the program.
        server.stop();
        thread.join();
    }
    static web::ServerOptions options() {
        web::ServerOptions o;
        // Port 0 has the system pick the port, so clients must ask server.port() for the real one.
        o.port = 0;
        return o;
    }
    // Declared before the thread, since members are built in this order and the thread calls run()
    // on the server at once.
    web::Server server;
    std::thread thread;
};

// The first client starts the server. With eight benchmark threads the others wait until the
// static is built, so they share one server, which lives until the program exits.
RunningServer& running() {
    static RunningServer s;
    return s;
}

// A keep-alive client: one request after another on one connection.
class Client {
public:
    Client() : stream(io) { stream.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), running().server.port())); }

    std::size_t ask(http::request<http::string_body>& req) {
        http::write(stream, req);
        http::response<http::string_body> res;
        http::read(stream, buffer, res);
        if (res.result() != http::status::ok) throw std::runtime_error("status " + std::to_string(res.result_int()));
        return res.body().size();
    }

private:
    boost::asio::io_context io;
    beast::tcp_stream stream;
    // Kept from one request to the next, because a read may take in bytes beyond the current
    // response.
    beast::flat_buffer buffer;
};

http::request<http::string_body> request(http::verb verb, const char* target, std::string body = {}) {
    http::request<http::string_body> req{verb, target, 11};
    req.set(http::field::host, "127.0.0.1");
    if (!body.empty()) {
        req.set(http::field::content_type, "application/json");
        req.body() = std::move(body);
    }
    // Sets Content-Length from the body, so it has to come after the body is filled in.
    req.prepare_payload();
    return req;
}

void BM_ServeHealthz(benchmark::State& state) {
    Client c;
    auto req = request(http::verb::get, "/healthz");
    for (auto _ : state) benchmark::DoNotOptimize(c.ask(req));
    state.SetItemsProcessed(state.iterations());
}
// Each benchmark thread builds its own Client, so Threads(8) means eight connections. Real time
// counts because the server works on other threads.
BENCHMARK(BM_ServeHealthz)->Threads(1)->Threads(8)->UseRealTime();

void BM_ServeCalcOneCase(benchmark::State& state) {
    Client c;
    auto req = request(http::verb::post, "/api/v1/calc", R"({"tax_class":"1","gross_wage":"4000","church_taxable":"1"})");
    for (auto _ : state) benchmark::DoNotOptimize(c.ask(req));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ServeCalcOneCase)->Threads(1)->Threads(8)->UseRealTime();

constexpr int kCases = 10000;

// The same 10,000 cases as a JSON array and as calc's CSV.
std::string case_text(int k) { return std::to_string(1 + k % 6) + "\",\"gross_wage\":\"" + std::to_string(800 + 3 * k); }

void BM_ServeCalcArray(benchmark::State& state) {
    std::string body = "[";
    // case_text gives the middle of an object and the quotes around it are added here: k = 7
    // becomes {"tax_class":"2","gross_wage":"821"}.
    for (int k = 0; k < kCases; ++k) body += std::string(k ? "," : "") + "{\"tax_class\":\"" + case_text(k) + "\"}";
    body += "]";
    Client c;
    auto req = request(http::verb::post, "/api/v1/calc", body);
    for (auto _ : state) benchmark::DoNotOptimize(c.ask(req));
    // Counts cases rather than requests, so the rate compares directly with the calc command's.
    state.SetItemsProcessed(state.iterations() * kCases);
}
BENCHMARK(BM_ServeCalcArray)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_CalcCommandSameCases(benchmark::State& state) {
    std::string input = "tax_class,gross_wage\n";
    // Repeats the formulas of case_text; change both together or the two benchmarks no longer
    // measure the same cases.
    for (int k = 0; k < kCases; ++k) input += std::to_string(1 + k % 6) + "," + std::to_string(800 + 3 * k) + "\n";
    const std::vector<std::string> args = {"calc", "--format", "jsonl", "--stamm", stamm().string()};
    for (auto _ : state) {
        // Reading uses the stream up, so each iteration needs a new one; its set-up is part of the
        // measured time.
        std::istringstream in(input);
        std::ostringstream out, err;
        cli::Io io(in, out, err);
        // Called within this process, so no process start is included in the time.
        if (cli::run_command_line(args, io) != 0) state.SkipWithError("calc failed");
        benchmark::DoNotOptimize(out.str().size());
    }
    state.SetItemsProcessed(state.iterations() * kCases);
}
BENCHMARK(BM_CalcCommandSameCases)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
