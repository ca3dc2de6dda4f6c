// Load on our key-code server over loopback: N clients at once, each doing greeting,
// handshake and one redemption of its own fresh code; a wave ends when all have their
// reply. Figures: durable redemptions per second over whole waves, and the latency of
// the redemption request (sent -> signed reply, which waits for the commit), p50/p99.
// Baseline within the run: batch 1 (a commit per redemption) against group commit.
// PostgreSQL cases run only beside a server (tests/server/with-postgres.sh).
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <algorithm>
#include <asio/connect.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include "wire/Wire.h"
#include "wire/KeyGenRequsetFormat.h"
#include "platform/log/Log.h"
#include "server/CodeStore.h"
#include "server/KeyCodeServer.h"
#include "server/RedeemQueue.h"

using namespace pelomir;
using asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

// Runs the server, its queue and its clients in one process and measures them wave by wave.
// BM_Redeem mints the codes, starts the queue and then the server, and launches one Session per
// client on two client threads. A Session moves through its callbacks from connect to greeting,
// handshake and redemption, and leaves its times and outcome in the Wave they share. The benchmark
// thread sleeps on the Wave's promise until the last Session reports, then adds the wave to the
// totals that become the counters.
struct Wave {
    std::mutex mutex;
    std::vector<double> redeemMs, sessionMs;
    std::atomic<int> granted{0}, failed{0}, left{0};
    std::promise<void> done;
    // The count is set to the number of clients before any session starts. A promise can be
    // fulfilled only once, so each session has to count itself off exactly once, whether it was
    // granted or failed.
    void Finish() {
        if (--left == 0) done.set_value();
    }
};

// One player: connect, greeting, handshake, one redemption.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(asio::io_context& io, Wave& wave, uint16_t port, std::string code, std::string device)
        : socket_(io), wave_(wave), port_(port), code_(std::move(code)), device_(std::move(device)) {}

    // The session must already be owned by a shared_ptr. Each callback holds self, which keeps the
    // session alive after the caller's temporary pointer is gone.
    void Start() {
        begin_ = Clock::now();
        auto self = shared_from_this();
        socket_.async_connect(tcp::endpoint(asio::ip::address_v4::loopback(), port_), [self](const asio::error_code& ec) {
            if (ec) return self->Fail();
            // Turns off Nagle's algorithm, which could hold a small request back and add that wait
            // to the latency.
            self->socket_.set_option(tcp::no_delay(true));
            self->ReadFrame([self](const std::string& greeting) { self->OnGreeting(greeting); });
        });
    }

private:
    void OnGreeting(const std::string& text) {
        auto g = wire::ReadResponse(text);
        if (!g || g->RESPONSE_ID != wire::GREETING_ID) return Fail();
        // The key has to exist before the handshake goes out, because Send signs with it.
        key_ = *wire::ComputeKey(device_, g->RESPONSE_CONTENT);
        auto self = shared_from_this();
        Send(wire::HANDSHAKE_ID, device_);
        ReadFrame([self](const std::string& ok) {
            auto r = wire::ReadResponse(ok);
            if (!r || !wire::VerifyResponse(*r, self->key_)) return self->Fail();
            // Taken before Send, so the redemption time includes signing and writing the request
            // but not the handshake.
            self->sent_ = Clock::now();
            self->Send(wire::REDEMPTION_ID, MakeRedemptionRequest(self->code_).REQUEST_CONTENT);
            self->ReadFrame([self](const std::string& reply) { self->OnReply(reply); });
        });
    }

    void OnReply(const std::string& text) {
        // Taken before the reply is parsed and verified, so the client's own checks do not count
        // as latency.
        auto end = Clock::now();
        auto r = wire::ReadResponse(text);
        // A signed reply is not enough: its content must be the "B4" the codes were minted with,
        // or the session counts as failed.
        if (!r || !wire::VerifyResponse(*r, key_) || r->RESPONSE_ID != 1 || r->RESPONSE_CONTENT != "B4") return Fail();
        {
            std::lock_guard lock(wave_.mutex);
            wave_.redeemMs.push_back(std::chrono::duration<double, std::milli>(end - sent_).count());
            wave_.sessionMs.push_back(std::chrono::duration<double, std::milli>(end - begin_).count());
        }
        ++wave_.granted;
        Close();
        // Comes last, because the benchmark thread reads the wave's times without the lock once
        // the count reaches zero.
        wave_.Finish();
    }

    void Send(int32_t id, const std::string& content) {
        MySocketRequest r{id, content, wire::NewNoise(), ""};
        // Signed once the other fields are filled in, since the signature is made from the request
        // itself.
        r.SIGN = wire::SignRequest(r, key_);
        // asio does not copy the buffer, so the text must stay in place until the write ends. A
        // deque keeps references to its elements valid when more are pushed, where a vector could
        // move them.
        out_.push_back(wire::WriteRequest(r) + std::string(wire::TERMINATOR));
        auto self = shared_from_this();
        asio::async_write(socket_, asio::buffer(out_.back()), [self](const asio::error_code& ec, size_t) {
            if (ec) self->Fail();
        });
    }

    // Hands over a frame the parser already holds before reading more, since one read may bring
    // several frames or just part of one. A frame of 1,500 bytes needs at least two reads through
    // the 1,024-byte buffer.
    void ReadFrame(std::function<void(const std::string&)> then) {
        if (auto m = frames_.Next()) return then(*m);
        auto self = shared_from_this();
        socket_.async_read_some(asio::buffer(buf_), [self, then = std::move(then)](const asio::error_code& ec, size_t n) {
            if (ec || !self->frames_.Feed(std::string_view(self->buf_.data(), n))) return self->Fail();
            self->ReadFrame(then);
        });
    }

    void Fail() {
        // Closing the socket makes pending operations end with an error, which leads back here;
        // the flag keeps the session from being counted off twice.
        if (failed_) return;
        failed_ = true;
        ++wave_.failed;
        Close();
        wave_.Finish();
    }
    void Close() {
        asio::error_code ignored;
        socket_.close(ignored);
    }

    tcp::socket socket_;
    Wave& wave_;
    uint16_t port_;
    std::string code_, device_, key_;
    std::array<char, 1024> buf_{};
    wire::FrameParser frames_;
    std::deque<std::string> out_;
    Clock::time_point begin_, sent_;
    bool failed_ = false;
};

// Sorts its own copy and picks one sample without interpolating. With 10 values, 0.50 gives index
// 5, the sixth smallest, and 0.99 gives 9.9, cut to index 9. The min keeps p = 1 inside the
// vector.
double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

std::string FreshPostgresDb() {
    const char* host = std::getenv("PELOMIR_TEST_PG_HOST");
    const char* port = std::getenv("PELOMIR_TEST_PG_PORT");
    static int n = 0;
    // The process id and a counter keep the names apart between processes and between calls.
    std::string name = "bench" + std::to_string(::getpid()) + "_" + std::to_string(n++);
    std::string query = std::string("?host=") + host + "&port=" + port;
    // Connects to the existing postgres database, since a connection is needed before the new one
    // can be created.
    PGconn* admin = PQconnectdb(("postgresql://postgres@/postgres" + query).c_str());
    PQclear(PQexec(admin, ("CREATE DATABASE " + name).c_str()));
    PQfinish(admin);
    return "postgresql://postgres@/" + name + query;
}

// args: clients, batch (1 = a commit per redemption); `postgres` picks the store.
void BM_Redeem(benchmark::State& state, bool postgres) {
    const int clients = static_cast<int>(state.range(0));
    const size_t batch = static_cast<size_t>(state.range(1));
    // SQLite lets one connection write at a time, so more writers would only wait for each other.
    const int writers = postgres ? 4 : 1;
    auto dir = std::filesystem::temp_directory_path() / ("pelomir-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string db = postgres ? FreshPostgresDb() : (dir / "codes.sqlite").string();

    // The iteration count is fixed at registration, so all codes can be minted up front: 500
    // clients over 12 waves need 6,000, each used once.
    const size_t waves = static_cast<size_t>(state.max_iterations);
    std::vector<std::string> codes;
    {
        auto store = server::OpenStore(db);
        if (!store) return state.SkipWithError(store.error().c_str());
        auto minted = server::MintCodes(**store, "B4", static_cast<size_t>(clients) * waves, 1);
        if (!minted) return state.SkipWithError(minted.error().c_str());
        codes = std::move(*minted);
    }
    server::RedeemQueue queue;
    if (auto r = queue.Start([&] { return server::OpenStore(db); }, writers, batch); !r)
        return state.SkipWithError(r.error().c_str());
    server::ServerOptions o;
    o.address = "127.0.0.1";
    // Port 0 lets the system pick a free port, which the sessions get from srv.Port().
    o.port = 0;
    o.threads = 4;
    o.maxConnections = 100000;
    o.maxConnectionsPerAddress = 100000;  // every bench client shares 127.0.0.1
    o.addressRate = o.addressBurst = 1e9;
    server::KeyCodeServer srv(o, queue);
    if (auto r = srv.Start(); !r) return state.SkipWithError(r.error().c_str());

    asio::io_context io;
    // Between waves the clients have no pending work, and without this guard io.run() would return
    // and end the threads.
    auto work = asio::make_work_guard(io);
    std::vector<std::thread> pool;
    for (int i = 0; i < 2; ++i) pool.emplace_back([&] { io.run(); });

    std::vector<double> redeemMs, sessionMs;
    double seconds = 0;
    int granted = 0, failed = 0;
    size_t next = 0;
    for (auto _ : state) {
        Wave wave;
        wave.left = clients;
        auto begin = Clock::now();
        for (int i = 0; i < clients; ++i)
            std::make_shared<Session>(io, wave, srv.Port(), codes[next++], "bench-device-" + std::to_string(i))->Start();
        wave.done.get_future().wait();
        double s = std::chrono::duration<double>(Clock::now() - begin).count();
        state.SetIterationTime(s);
        seconds += s;
        granted += wave.granted;
        failed += wave.failed;
        redeemMs.insert(redeemMs.end(), wave.redeemMs.begin(), wave.redeemMs.end());
        sessionMs.insert(sessionMs.end(), wave.sessionMs.begin(), wave.sessionMs.end());
    }
    // Dropping the guard lets io.run() return once the last handlers are done; the joins would
    // otherwise never end.
    work.reset();
    for (auto& t : pool) t.join();
    // The server goes before the queue it was given, the reverse of the starting order.
    srv.Stop();
    queue.Stop();
    // Divides by the summed wave times, so setup is left out: 2,000 grants over 2 seconds of waves
    // give 1,000.
    state.counters["redeem_per_s"] = granted / seconds;
    state.counters["p50_ms"] = Percentile(redeemMs, 0.50);
    state.counters["p99_ms"] = Percentile(redeemMs, 0.99);
    state.counters["session_p99_ms"] = Percentile(sessionMs, 0.99);
    state.counters["commits"] = static_cast<double>(queue.Batches());
    auto commits = queue.CommitTimesMs();
    state.counters["commit_p50_ms"] = Percentile(commits, 0.50);
    state.counters["commit_max_ms"] = commits.empty() ? 0 : *std::max_element(commits.begin(), commits.end());
    state.counters["failed"] = failed;
    std::filesystem::remove_all(dir);
}

void Register(const char* name, bool postgres) {
    struct Shape {
        int clients, batch, waves;
    } shapes[] = {{50, 1, 10}, {50, 512, 40}, {500, 1, 2}, {500, 512, 12}};
    for (auto& s : shapes)
        benchmark::RegisterBenchmark(name, BM_Redeem, postgres)
            ->Args({s.clients, s.batch})
            ->ArgNames({"clients", "batch"})
            ->Iterations(s.waves)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
}

}  // namespace

// Has its own main because the PostgreSQL cases are registered only when the environment names a
// host, and registration must come before the run.
int main(int argc, char** argv) {
    platform::SetLogLevel(platform::LogLevel::Warn);
    Register("Redeem/sqlite", false);
    if (std::getenv("PELOMIR_TEST_PG_HOST")) Register("Redeem/postgresql", true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
