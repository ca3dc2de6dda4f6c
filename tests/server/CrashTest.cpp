// The key-code server killed (SIGKILL) and stopped (SIGTERM) again and again under a
// load of redemptions, restarted each time. Every client keeps asking for its codes
// until it gets a reply, and grants a code once, as the game does. At the end each
// client's grants are compared with the store: no code the store gave a device may be
// missing from that device's grants (lost), none granted twice or to the wrong one.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "wire/KeyGenRequsetFormat.h"
#include "support/LocalKeycodeServer.h"
#include "support/RawKeycodeClient.h"

using namespace pelomir;
using pelomir::testing::RawKeycodeClient;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int CLIENTS = 32;
constexpr int OWN_CODES = 150;    // each client's own
constexpr int SHARED_CODES = 30;  // every client asks for each of these
constexpr int STOPS = 8;          // half SIGKILL, half SIGTERM, alternating

int64_t UnixMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string RedeemContent(const std::string& code) {
    KeyGenHandler::KeyGenRequsetFormat f;
    f.REQUEST_CODE = code;
    return f.ToJson();
}

// The server as its own process, on a fixed loopback port so a restart is found again.
class ServerProcess {
public:
    ServerProcess(std::string db, uint16_t port, std::string log) : db_(std::move(db)), port_(port), log_(std::move(log)) {}
    ~ServerProcess() { Signal(SIGKILL); }

    bool Start() {
        pid_ = ::fork();
        if (pid_ == 0) {
            FILE* f = std::freopen(log_.c_str(), "a", stderr);
            (void)f;
            std::string port = std::to_string(port_);
            ::execl(KEYCODE_SERVER, KEYCODE_SERVER, "--log-level", "warn", "serve", "--db", db_.c_str(), "--port",
                    port.c_str(), "--connection-rate", "100000", "--connection-burst", "100000", "--address-rate",
                    "1000000", "--address-burst", "1000000", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Ready once it greets; bounded.
        auto deadline = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < deadline) {
            RawKeycodeClient probe;
            if (probe.Connect(port_)) {
                auto greeting = probe.ReadResponse(1000);
                if (greeting && greeting->RESPONSE_ID == wire::GREETING_ID) return true;
            }
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) return pid_ = -1, false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // Sends the signal and waits for the process to end; its exit status.
    int Signal(int sig) {
        if (pid_ <= 0) return -1;
        ::kill(pid_, sig);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

private:
    std::string db_;
    uint16_t port_;
    std::string log_;
    pid_t pid_ = -1;
};

struct Stop {
    int signal;
    int64_t atMs;
};

// Replies received by all clients together; the stops wait on it.
class Progress {
public:
    void Add() {
        std::lock_guard lock(m_);
        ++n_;
        cv_.notify_all();
    }
    void WaitFor(uint64_t n, Clock::time_point deadline) {
        std::unique_lock lock(m_);
        cv_.wait_until(lock, deadline, [&] { return n_ >= n; });
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    uint64_t n_ = 0;
};

// One client: its own device, its codes in order, each asked for until a reply comes.
struct Client {
    std::string device;
    std::vector<std::string> codes;
    std::set<std::string> granted;  // the game's memory
    uint64_t attemptsWithoutReply = 0;
    std::vector<std::pair<std::string, int64_t>> failures;  // code, when its reply failed
    std::string error;

    void Run(uint16_t port, Progress& progress, Clock::time_point deadline) {
        std::unique_ptr<RawKeycodeClient> c;
        for (auto& code : codes) {
            for (;;) {
                if (Clock::now() > deadline) {
                    error = device + ": out of time";
                    return;
                }
                if (!c) {
                    c = std::make_unique<RawKeycodeClient>();
                    if (!c->Connect(port) || !c->Handshake(device)) {
                        c.reset();
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                        continue;
                    }
                }
                auto r = c->Request(wire::REDEMPTION_ID, RedeemContent(code), 5000);
                if (!r) {
                    ++attemptsWithoutReply;
                    failures.emplace_back(code, UnixMs());
                    c.reset();
                    continue;
                }
                progress.Add();
                if (r->RESPONSE_ID == 1 && r->RESPONSE_CONTENT != "USED" && !granted.insert(code).second)
                    error = device + ": goods twice for " + code;
                break;
            }
        }
    }
};

struct Figures {
    uint64_t redemptions = 0, granted = 0, kills = 0, terms = 0, lost = 0, doubled = 0,
             attemptsWithoutReply = 0, droppedAfterCommitAtKill = 0, droppedAfterCommitAtTerm = 0;
};

class KeycodeCrash : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "sqlite") {
            db_ = (dir_.Path() / "codes.sqlite").string();
            return;
        }
        const char* host = std::getenv("PELOMIR_TEST_PG_HOST");
        const char* port = std::getenv("PELOMIR_TEST_PG_PORT");
        if (!host || !port) GTEST_SKIP() << "no PostgreSQL here: run under tests/server/with-postgres.sh";
        std::string name = "crash" + std::to_string(::getpid());
        std::string base = "postgresql://postgres@/";
        std::string query = std::string("?host=") + host + "&port=" + port;
        PGconn* admin = PQconnectdb((base + "postgres" + query).c_str());
        ASSERT_EQ(PQstatus(admin), CONNECTION_OK) << PQerrorMessage(admin);
        PQclear(PQexec(admin, ("CREATE DATABASE " + name).c_str()));
        PQfinish(admin);
        db_ = base + name + query;
    }

    pelomir::testing::TempDir dir_;
    std::string db_;
};

}  // namespace

TEST_P(KeycodeCrash, KilledAndStoppedUnderLoadLosesAndDoublesNothing) {
    std::vector<Client> clients(CLIENTS);
    std::vector<std::string> shared;
    {
        auto store = server::OpenStore(db_);
        ASSERT_TRUE(store.ok()) << store.error();
        shared = *server::MintCodes(**store, "B6", SHARED_CODES, 1);
        for (int i = 0; i < CLIENTS; ++i) {
            clients[i].device = "crash-device-" + std::to_string(i);
            clients[i].codes = *server::MintCodes(**store, "B" + std::to_string(1 + i % 5), OWN_CODES, 1);
            // The shared codes spread through each client's list, so they are contested.
            for (int s = 0; s < SHARED_CODES; ++s)
                clients[i].codes.insert(clients[i].codes.begin() + (s * 2 + i) % clients[i].codes.size(),
                                        shared[(s + i) % SHARED_CODES]);
        }
    }
    // A fixed port, so a restart is found again; another if something else holds it.
    std::unique_ptr<ServerProcess> started;
    uint16_t port = 0;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        port = static_cast<uint16_t>(30000 + (::getpid() * 7 + attempt * 997 + (GetParam() == "sqlite" ? 0 : 13)) % 20000);
        started = std::make_unique<ServerProcess>(db_, port, (dir_.Path() / "server.log").string());
        if (!started->Start()) started.reset();
    }
    ASSERT_TRUE(started) << "server did not start; see its log";
    ServerProcess& server = *started;

    Progress progress;
    auto deadline = Clock::now() + std::chrono::seconds(120);
    std::vector<std::thread> threads;
    for (auto& c : clients) threads.emplace_back([&] { c.Run(port, progress, deadline); });

    const uint64_t total = CLIENTS * (OWN_CODES + SHARED_CODES);
    std::vector<Stop> stops;
    for (int s = 0; s < STOPS; ++s) {
        uint64_t at = total * (s + 1) / (STOPS + 1);
        progress.WaitFor(at, deadline);
        int sig = s % 2 == 0 ? SIGKILL : SIGTERM;
        stops.push_back({sig, UnixMs()});
        int status = server.Signal(sig);
        if (sig == SIGTERM) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "stop " << s;
        }
        if (!server.Start()) {
            ADD_FAILURE() << "restart " << s << " failed";
            break;  // the clients run out of time and report it
        }
    }
    for (auto& t : threads) t.join();
    server.Signal(SIGTERM);

    auto store = server::OpenStore(db_);
    ASSERT_TRUE(store.ok());
    auto rows = *(*store)->List();
    std::map<std::string, server::CodeRow> byCode;
    for (auto& r : rows) byCode[r.code] = r;

    Figures f;
    f.kills = f.terms = STOPS / 2;
    std::map<std::string, int> grantsOfCode;
    for (auto& c : clients) {
        EXPECT_EQ(c.error, "");
        f.redemptions += c.codes.size();
        f.attemptsWithoutReply += c.attemptsWithoutReply;
        for (auto& code : c.granted) {
            ++grantsOfCode[code];
            auto& row = byCode[code];
            if (!row.redeemedMs || row.device != c.device) ++f.doubled;  // granted what the store gave no one, or another
        }
        for (auto& [code, when] : c.failures) {
            auto& row = byCode[code];
            if (!row.redeemedMs || row.device != c.device || *row.redeemedMs >= when) continue;
            // Committed before the reply failed: the reply was dropped. By which stop?
            const Stop* by = nullptr;
            for (auto& s : stops)
                if (s.atMs <= when) by = &s;
            if (by && by->signal == SIGTERM) ++f.droppedAfterCommitAtTerm;
            else ++f.droppedAfterCommitAtKill;
        }
    }
    for (auto& [code, n] : grantsOfCode) f.doubled += n > 1 ? n - 1 : 0;
    for (auto& [code, row] : byCode) {
        if (!row.redeemedMs) continue;
        ++f.granted;
        bool has = false;
        for (auto& c : clients) {
            if (c.device == row.device) has = c.granted.count(code) > 0;
        }
        if (!has) ++f.lost;
    }
    std::printf("%s: %llu redemptions, %llu granted, %llu SIGKILL + %llu SIGTERM, lost %llu, doubled %llu; "
                "%llu attempts without a reply, replies dropped after their commit: %llu at SIGKILL, %llu at SIGTERM\n",
                GetParam().c_str(), (unsigned long long)f.redemptions, (unsigned long long)f.granted,
                (unsigned long long)f.kills, (unsigned long long)f.terms, (unsigned long long)f.lost,
                (unsigned long long)f.doubled, (unsigned long long)f.attemptsWithoutReply,
                (unsigned long long)f.droppedAfterCommitAtKill, (unsigned long long)f.droppedAfterCommitAtTerm);
    EXPECT_EQ(f.lost, 0u);
    EXPECT_EQ(f.doubled, 0u);
    EXPECT_EQ(f.droppedAfterCommitAtTerm, 0u);  // a normal stop answers what it committed
    EXPECT_EQ(f.granted, static_cast<uint64_t>(CLIENTS * OWN_CODES + SHARED_CODES));
}

INSTANTIATE_TEST_SUITE_P(Stores, KeycodeCrash, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });
