// brixo95 serve in a process of its own, against its yardsticks in the same run, the two
// taking turns round by round so that a machine busy with other work weighs on both:
// - one case per request on one keep-alive connection against a Python http.server
//   calling the module (bench/python_peer.py), with the server's context switches (all
//   its threads, /proc/PID/task/*/status) per request;
// - one case per request on 8 connections against GET /healthz on 8 connections;
// - an array of 10,000 cases, and a CSV body of 10^6 rows, against `brixo95 calc` on the
//   same cases (a process of its own, its output read through a pipe as the server's
//   answer is read through its connection; calc's start-up is shown beside it).
// Each prints its ratio as a counter; none is an assertion.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <fcntl.h>
#include <signal.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench_support.h"

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace fs = std::filesystem;
using tcp = boost::asio::ip::tcp;
using Clock = std::chrono::steady_clock;

fs::path folder() {
    static const fs::path made = settings_folder("brixo_web_bench");
    return made;
}
fs::path stamm() { return folder() / "Stamm.dat"; }

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A program started for the run; it is stopped (SIGTERM) when this goes. It says its port
// on standard error: "... :PORT/" or "port PORT".
class Process {
public:
    Process(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}) {
        int fds[2];
        if (::pipe(fds) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // gone with the benchmark, however it ends
            ::dup2(fds[1], STDERR_FILENO);
            ::close(fds[0]);
            for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
            std::vector<const char*> args;
            for (const std::string& a : argv) args.push_back(a.c_str());
            args.push_back(nullptr);
            ::execv(args[0], const_cast<char* const*>(args.data()));
            ::_exit(127);
        }
        ::close(fds[1]);
        err_ = ::fdopen(fds[0], "r");
        static const std::regex at(R"((:|port )(\d+)/?\s*$)");
        char line[1024];
        while (std::fgets(line, sizeof line, err_)) {
            std::cmatch m;
            if (std::regex_search(line, m, at)) {
                port_ = static_cast<unsigned short>(std::stoi(m[2]));
                return;
            }
        }
        throw std::runtime_error(argv[0] + " did not start");
    }
    ~Process() {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        std::fclose(err_);
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    unsigned short port() const { return port_; }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    std::FILE* err_ = nullptr;
    unsigned short port_ = 0;
};

Process start_server() { return Process({BRIXO95_PATH, "serve", "--port", "0", "--stamm", stamm().string()}); }

// Voluntary and involuntary context switches of every thread of the process so far.
long context_switches(pid_t pid) {
    long sum = 0;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line))
            if (line.find("ctxt_switches:") != std::string::npos) sum += std::stol(line.substr(line.find(':') + 1));
    }
    return sum;
}

http::request<http::string_body> request(http::verb verb, const char* target, std::string body = {},
                                         const char* type = "application/json") {
    http::request<http::string_body> req{verb, target, 11};
    req.set(http::field::host, "127.0.0.1");
    if (!body.empty()) {
        req.set(http::field::content_type, type);
        req.body() = std::move(body);
    }
    req.prepare_payload();
    return req;
}

// A keep-alive client: one request after another on one connection. The request goes out
// from a thread of its own while the answer is read, as a client must do for an answer
// that streams while the body still arrives.
class Client {
public:
    explicit Client(unsigned short port) : socket_(io_) {
        socket_.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
        socket_.set_option(tcp::no_delay(true));
    }

    // The answer's body size; throws unless it is 200.
    std::size_t ask(const http::request<http::string_body>& req, bool alongside = false) {
        std::thread sending;
        if (alongside) sending = std::thread([&] { http::write(socket_, req); });
        else http::write(socket_, req);
        // The body is taken piece by piece and dropped, as calc's output is from its pipe.
        http::response_parser<http::buffer_body> res;
        res.body_limit(std::uint64_t{1} << 40);
        http::read_header(socket_, buffer_, res);
        std::size_t size = 0;
        while (!res.is_done()) {
            res.get().body().data = piece_.data();
            res.get().body().size = piece_.size();
            beast::error_code ec;
            http::read(socket_, buffer_, res, ec);
            if (ec && ec != http::error::need_buffer) throw beast::system_error(ec);
            size += piece_.size() - res.get().body().size;
        }
        if (sending.joinable()) sending.join();
        if (res.get().result() != http::status::ok) throw std::runtime_error("status " + std::to_string(res.get().result_int()));
        return size;
    }

private:
    boost::asio::io_context io_;
    tcp::socket socket_;
    beast::flat_buffer buffer_;
    std::vector<char> piece_ = std::vector<char>(1 << 16);
};

constexpr const char* kCase = R"({"tax_class":"1","gross_wage":"4000","church_taxable":"1"})";

#ifdef BRIXO_PEER_PYTHON
Process start_python_peer() {
    return Process({BRIXO_PEER_PYTHON, BRIXO_PYTHON_PEER, stamm().string(), "0"}, {"PYTHONPATH=" BRIXO_PYTHON_PATH});
}

void BM_ServeOneCaseAgainstPython(benchmark::State& state) {
    constexpr int kPerRound = 2000;
    Process server = start_server();
    Process peer = start_python_peer();
    Client ours(server.port()), theirs(peer.port());
    const auto req = request(http::verb::post, "/api/v1/calc", kCase);
    for (int k = 0; k < 200; ++k) ours.ask(req), theirs.ask(req);
    double our_time = 0, their_time = 0;
    long asked = 0;
    const long switches = context_switches(server.pid());
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        for (int k = 0; k < kPerRound; ++k) benchmark::DoNotOptimize(ours.ask(req));
        our_time += seconds_since(start);
        start = Clock::now();
        for (int k = 0; k < kPerRound; ++k) benchmark::DoNotOptimize(theirs.ask(req));
        their_time += seconds_since(start);
        asked += kPerRound;
    }
    state.counters["serve/s"] = static_cast<double>(asked) / our_time;
    state.counters["python/s"] = static_cast<double>(asked) / their_time;
    state.counters["ratio"] = their_time / our_time;
    state.counters["switches/req"] = static_cast<double>(context_switches(server.pid()) - switches) / static_cast<double>(asked);
}
BENCHMARK(BM_ServeOneCaseAgainstPython)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);
#endif

// Requests from `connections` clients at once, each on its own connection: the time.
double at_once(std::deque<Client>& clients, const http::request<http::string_body>& req, int each) {
    std::barrier start(static_cast<std::ptrdiff_t>(clients.size()) + 1);
    std::vector<std::thread> threads;
    for (Client& c : clients)
        threads.emplace_back([&] {
            start.arrive_and_wait();
            for (int k = 0; k < each; ++k) benchmark::DoNotOptimize(c.ask(req));
        });
    const Clock::time_point begun = Clock::now();
    start.arrive_and_wait();
    for (std::thread& t : threads) t.join();
    return seconds_since(begun);
}

void BM_ServeEightConnectionsAgainstHealthz(benchmark::State& state) {
    constexpr int kConnections = 8, kEach = 2000;
    Process server = start_server();
    std::deque<Client> clients;
    for (int k = 0; k < kConnections; ++k) clients.emplace_back(server.port());
    const auto calc = request(http::verb::post, "/api/v1/calc", kCase);
    const auto healthz = request(http::verb::get, "/healthz");
    at_once(clients, calc, 200);
    at_once(clients, healthz, 200);
    double calc_time = 0, healthz_time = 0;
    long asked = 0;
    for (auto _ : state) {
        calc_time += at_once(clients, calc, kEach);
        healthz_time += at_once(clients, healthz, kEach);
        asked += kConnections * kEach;
    }
    state.counters["calc/s"] = static_cast<double>(asked) / calc_time;
    state.counters["healthz/s"] = static_cast<double>(asked) / healthz_time;
    state.counters["ratio"] = healthz_time / calc_time;
}
BENCHMARK(BM_ServeEightConnectionsAgainstHealthz)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);

// `brixo95 calc ARGS` with its output read through a pipe: the time, or a negative one
// when it fails.
double run_calc(const std::vector<std::string>& args) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const Clock::time_point start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDERR_FILENO);
        ::close(fds[0]);
        const std::string settings = stamm().string();
        std::vector<const char*> argv{BRIXO95_PATH, "calc", "--stamm", settings.c_str()};
        for (const std::string& a : args) argv.push_back(a.c_str());
        argv.push_back(nullptr);
        ::execv(argv[0], const_cast<char* const*>(argv.data()));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::vector<char> buffer(1 << 16);
    while (::read(fds[0], buffer.data(), buffer.size()) > 0) {
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double took = seconds_since(start);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? took : -1;
}

// A CSV file of calc's rows (its header first) made once, and its text.
const std::string& cases_csv(const fs::path& file, const std::string& header, long rows,
                             std::string (*row)(long)) {
    static std::map<fs::path, std::string> made;
    std::string& text = made[file];
    if (!text.empty()) return text;
    text = header + "\n";
    for (long k = 0; k < rows; ++k) text += row(k) + "\n";
    std::ofstream(file, std::ios::binary) << text;
    return text;
}

// The served request against calc on the same file, round by round.
void against_calc(benchmark::State& state, const http::request<http::string_body>& req, const fs::path& file,
                  const std::vector<std::string>& options, long cases) {
    Process server = start_server();
    Client client(server.port());
    const fs::path one = folder() / "one_case.csv";
    std::ofstream(one) << "tax_class,gross_wage\n1,4000\n";
    std::vector<std::string> args = options;
    args.push_back(file.string());
    std::vector<std::string> startup_args = options;
    startup_args.push_back(one.string());
    client.ask(req, true);
    double served = 0, calc = 0, startup = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(client.ask(req, true));
        served += seconds_since(start);
        const double c = run_calc(args), s = run_calc(startup_args);
        if (c < 0 || s < 0) state.SkipWithError("calc failed");
        calc += c;
        startup += s;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["serve/s"] = static_cast<double>(cases) * n / served;
    state.counters["calc/s"] = static_cast<double>(cases) * n / calc;
    state.counters["ratio"] = calc / served;
    state.counters["calc_startup_ms"] = startup / n * 1e3;
    // calc's time without its start-up (a one-row run), for the work alone.
    state.counters["ratio_no_startup"] = (calc - startup) / served;
}

constexpr long kArrayCases = 10000;

std::string array_row(long k) { return std::to_string(1 + k % 6) + "," + std::to_string(800 + 3 * k); }

void BM_ServeArrayAgainstCalc(benchmark::State& state) {
    const fs::path file = folder() / "array_cases.csv";
    cases_csv(file, "tax_class,gross_wage", kArrayCases, array_row);
    std::string body = "[";
    for (long k = 0; k < kArrayCases; ++k)
        body += std::string(k ? "," : "") + "{\"tax_class\":\"" + std::to_string(1 + k % 6) + "\",\"gross_wage\":\"" +
                std::to_string(800 + 3 * k) + "\"}";
    body += "]";
    against_calc(state, request(http::verb::post, "/api/v1/calc", body), file, {"--format", "jsonl"}, kArrayCases);
}
BENCHMARK(BM_ServeArrayAgainstCalc)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);

constexpr long kCsvRows = 1000000;

std::string csv_row(long k) {
    const long cents = 80000 + (k * 3701) % 900000;
    return std::to_string(1 + k % 6) + "," + std::to_string(cents / 100) + "." + std::to_string(cents % 100 / 10) +
           std::to_string(cents % 10) + "," + std::to_string(k % 2);
}

void BM_ServeCsvAgainstCalc(benchmark::State& state) {
    const fs::path file = folder() / "million_rows.csv";
    const std::string& text = cases_csv(file, "tax_class,gross_wage,church_taxable", kCsvRows, csv_row);
    against_calc(state, request(http::verb::post, "/api/v1/calc", text, "text/csv"), file, {}, kCsvRows);
}
BENCHMARK(BM_ServeCsvAgainstCalc)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
