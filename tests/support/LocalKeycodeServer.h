/*
 * Runs a real server inside the test process. The constructor starts the queue with a factory for
 * the store, then builds the server on that queue and starts listening, throwing if either start
 * fails. Mint puts codes into the same database file.
 */
#pragma once
// Our key-code server on a loopback port picked by the system, over a fresh SQLite file
// (or the given store), for tests that need the real thing.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "server/CodeStore.h"
#include "server/KeyCodeServer.h"
#include "server/RedeemQueue.h"
#include "support/TempDir.h"

namespace pelomir::testing {

class LocalKeycodeServer {
public:
    explicit LocalKeycodeServer(server::ServerOptions options = {}, std::string db = {}, int writers = 1)
        : db_(db.empty() ? (dir_.Path() / "codes.sqlite").string() : std::move(db)) {
        options.address = "127.0.0.1";
        options.port = 0;
        options.webSocketPort = 0;
        // The queue goes first because the server is built on it; Stop takes them down the other
        // way round.
        auto started = queue_.Start([this] { return server::OpenStore(db_); }, writers, 512);
        if (!started) throw std::runtime_error(started.error());
        server_ = std::make_unique<server::KeyCodeServer>(options, queue_);
        auto listening = server_->Start();
        if (!listening) throw std::runtime_error(listening.error());
    }
    ~LocalKeycodeServer() { Stop(); }

    void Stop() {
        if (server_) server_->Stop();
        queue_.Stop();
    }
    uint16_t Port() const { return server_->Port(); }
    uint16_t WebSocketPort() const { return server_->WebSocketPort(); }
    const server::ServerCounters& Counters() const { return server_->Counters(); }
    const std::string& Db() const { return db_; }

    // Opens its own store on the file instead of going through the queue, so a test can add codes
    // while the server runs.
    std::vector<std::string> Mint(const std::string& goods, size_t n) {
        auto store = server::OpenStore(db_);
        if (!store) throw std::runtime_error(store.error());
        auto codes = server::MintCodes(**store, goods, n, 1);
        if (!codes) throw std::runtime_error(codes.error());
        return *codes;
    }

private:
    // Declared first: db_ is built from its path, and members are destroyed in reverse, so the
    // folder goes after the server and the queue.
    TempDir dir_;
    std::string db_;
    server::RedeemQueue queue_;
    std::unique_ptr<server::KeyCodeServer> server_;
};

}  // namespace pelomir::testing
