// keycode-server: serves redemption codes to the game and administers them.
//   keycode-server serve --db codes.sqlite [--address 127.0.0.1] [--port 11111] [--ws-port 11112]
//   keycode-server mint --db codes.sqlite --goods B4 --count 100
//   keycode-server list|stats --db F;  keycode-server revoke --db F CODE
#include <CLI/CLI.hpp>
#include <asio/io_context.hpp>
#include <asio/signal_set.hpp>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

#include "platform/log/Log.h"
#include "server/CodeStore.h"
#include "server/KeyCodeServer.h"
#include "server/RedeemQueue.h"

using namespace pelomir;
using namespace pelomir::server;

namespace {

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// For the one-shot commands: a store that does not open ends the process with status 1, so callers
// get an open store and need no check. Serve opens stores through its queue instead and reports
// failure by its return value.
std::unique_ptr<CodeStore> OpenOrDie(const std::string& db) {
    auto store = OpenStore(db);
    if (!store) {
        std::fprintf(stderr, "keycode-server: %s\n", store.error().c_str());
        std::exit(1);
    }
    return std::move(*store);
}

// Runs until a signal arrives. Start goes queue, then server, and stop goes the other way, so the
// server has a running queue behind it for as long as it accepts requests. The queue is also
// declared first, which makes it outlive the server on every return path.
int Serve(const std::string& db, ServerOptions options, int writers, size_t batch) {
    RedeemQueue queue;
    if (auto r = queue.Start([&] { return OpenStore(db); }, writers, batch); !r) {
        std::fprintf(stderr, "keycode-server: %s\n", r.error().c_str());
        return 1;
    }
    KeyCodeServer server(options, queue);
    if (auto r = server.Start(); !r) {
        std::fprintf(stderr, "keycode-server: %s\n", r.error().c_str());
        return 1;
    }
    platform::LogInfo("server", "listening on {}:{} ({} store, {} threads, {} writers)", options.address, server.Port(),
                      IsPostgresUri(db) ? "postgresql" : "sqlite", options.threads, writers);
    if (server.WebSocketPort() != 0)
        platform::LogInfo("server", "WebSocket peers on {}:{}", options.address, server.WebSocketPort());
    asio::io_context signals;
    asio::signal_set set(signals, SIGINT, SIGTERM);
    // The handler is empty because its completion is the point: the wait is this context's sole
    // work, so run() blocks until SIGINT or SIGTERM and then returns. Without a pending wait run()
    // would return at once and the server would stop right after starting.
    set.async_wait([](const asio::error_code&, int) {});
    signals.run();
    platform::LogInfo("server", "stopping");
    // Server first: its drain waits for replies to redemptions already taken, and those come from
    // the queue. Stopping the queue first would leave the drain with nothing to wait for.
    server.Stop();
    queue.Stop();
    auto& c = server.Counters();
    platform::LogInfo("server", "granted {}, used {}, not found {}, rate limited {}, refused {}", c.granted.load(),
                      c.used.load(), c.notFound.load(), c.rateLimited.load(), c.refused.load());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"keycode-server: redemption codes for pelomir"};
    // Exactly one subcommand must be given. That lets all five share the one db variable, since a
    // run fills it once, and it means the chain of tests below finds a match.
    app.require_subcommand(1);
    std::string db;
    std::string level = "info";
    app.add_option("--log-level", level, "trace, debug, info, warn, error, off");

    ServerOptions options;
    int writers = 1;
    size_t batch = 512;
    auto* serve = app.add_subcommand("serve", "Answer redemption requests");
    serve->add_option("--db", db, "SQLite file or postgresql:// URI")->required();
    serve->add_option("--address", options.address, "Address to listen on")->capture_default_str();
    serve->add_option("--port", options.port, "Port to listen on")->capture_default_str();
    serve->add_option("--ws-port", options.webSocketPort,
                      "Also accept WebSocket peers (the browser game) on this port; -1: none")
        ->capture_default_str()
        ->check(CLI::Range(-1, 65535));
    serve->add_option("--threads", options.threads, "Network threads")->capture_default_str();
    serve->add_option("--writers", writers, "Store writer threads (PostgreSQL gains from several)")->capture_default_str();
    serve->add_option("--batch", batch, "Most redemptions per commit")->capture_default_str();
    serve->add_option("--idle-timeout-ms", options.idleTimeoutMs, "Drop a connection silent this long")->capture_default_str();
    serve->add_option("--max-connections", options.maxConnections)->capture_default_str();
    serve->add_option("--stop-drain-ms", options.stopDrainMs, "On SIGTERM, wait this long for replies to redemptions taken")
        ->capture_default_str();
    serve->add_option("--max-connections-per-address", options.maxConnectionsPerAddress)->capture_default_str();
    serve->add_option("--address-rate", options.addressRate, "Redemptions per second per address")->capture_default_str();
    serve->add_option("--address-burst", options.addressBurst)->capture_default_str();
    serve->add_option("--connection-rate", options.connectionRate, "Redemptions per second per connection")->capture_default_str();
    serve->add_option("--connection-burst", options.connectionBurst)->capture_default_str();

    std::string goods;
    size_t count = 1;
    auto* mint = app.add_subcommand("mint", "Make new codes and print them, one a line");
    mint->add_option("--db", db)->required();
    mint->add_option("--goods", goods, "B1 to B6")->required();
    mint->add_option("--count", count)->capture_default_str()->check(CLI::Range(1, 10000000));

    auto* list = app.add_subcommand("list", "Print every code with its goods and state");
    list->add_option("--db", db)->required();

    std::string code;
    auto* revoke = app.add_subcommand("revoke", "Make a code unusable");
    revoke->add_option("--db", db)->required();
    revoke->add_option("code", code)->required();

    auto* stats = app.add_subcommand("stats", "Counts of fresh, used and revoked codes by goods");
    stats->add_option("--db", db)->required();

    CLI11_PARSE(app, argc, argv);
    platform::LogLevel parsed;
    // Checked by hand after parsing, since the option has no validator; it applies to every
    // subcommand. Status 2 sets a bad level apart from the 1 of a failed command.
    if (!platform::ParseLogLevel(level, parsed)) {
        std::fprintf(stderr, "keycode-server: bad log level \"%s\"\n", level.c_str());
        return 2;
    }
    platform::SetLogLevel(parsed);

    if (*serve) return Serve(db, options, writers, batch);
    auto store = OpenOrDie(db);
    if (*mint) {
        auto codes = MintCodes(*store, goods, count, NowMs());
        if (!codes) {
            std::fprintf(stderr, "keycode-server: %s\n", codes.error().c_str());
            return 1;
        }
        for (auto& c : *codes) std::cout << c << '\n';
        // The flush brings out write errors that buffering hides: with the output sent to a full
        // disk the command ends with 1, so a cut-off list of codes is not taken for a whole one.
        return std::cout.flush() ? 0 : 1;
    }
    if (*list) {
        auto rows = store->List();
        if (!rows) return std::fprintf(stderr, "keycode-server: %s\n", rows.error().c_str()), 1;
        for (auto& r : *rows) {
            // Revoked wins over used: a code redeemed and later revoked prints "revoked" but still
            // carries its redemption time and device, because those depend on redeemedMs alone. A
            // line thus has three columns, or five once redeemed.
            const char* state = r.revoked ? "revoked" : r.redeemedMs ? "used" : "fresh";
            std::cout << r.code << '\t' << r.goods << '\t' << state;
            if (r.redeemedMs) std::cout << '\t' << *r.redeemedMs << '\t' << r.device;
            std::cout << '\n';
        }
        return 0;
    }
    if (*revoke) {
        auto r = store->Revoke(code);
        if (!r) return std::fprintf(stderr, "keycode-server: %s\n", r.error().c_str()), 1;
        // Two levels of failure: r itself holds an error when the store failed, while a false
        // inside it means that no such code exists. Both end with 1.
        if (!*r) return std::fprintf(stderr, "keycode-server: no code %s\n", code.c_str()), 1;
        std::fprintf(stderr, "revoked %s\n", code.c_str());
        return 0;
    }
    if (*stats) {
        auto s = store->Stats();
        auto n = store->RedemptionCount();
        // Both queries have run by now. One failure is enough to print nothing on stdout, and when
        // both fail the first error is shown.
        if (!s || !n) return std::fprintf(stderr, "keycode-server: %s\n", (!s ? s.error() : n.error()).c_str()), 1;
        std::cout << "goods\tfresh\tused\trevoked\n";
        for (auto& g : *s) std::cout << g.goods << '\t' << g.fresh << '\t' << g.used << '\t' << g.revoked << '\n';
        std::cout << "redemptions\t" << *n << '\n';
        return 0;
    }
    return 0;
}
