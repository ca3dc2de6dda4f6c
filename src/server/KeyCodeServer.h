#pragma once
// The key-code server's network side: Asio on a thread pool, one strand per
// connection, over plain TCP and (for pages, which cannot open TCP) WebSocket. Every
// connection is greeted with the time stamp its key is made from; nothing but a
// verified handshake is accepted first; every reply is signed. Hostile peers end in a
// defined reply or a closed connection and never affect others.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Result.h"

namespace pelomir::server {

class RedeemQueue;

struct ServerOptions {
    std::string address = "127.0.0.1";
    uint16_t port = 11111;  // 0 picks a free port (tests)
    // The same messages over WebSocket (for the browser), one message or part of one
    // per WebSocket message, on this port of the same address: -1 none, 0 a free port.
    int webSocketPort = -1;
    int threads = 4;
    int handshakeTimeoutMs = 10000;  // from accept to a verified handshake
    int idleTimeoutMs = 60000;       // between two whole messages
    size_t maxConnections = 4096;
    size_t maxConnectionsPerAddress = 256;
    // Redemption requests allowed, as token buckets (per second, burst).
    double connectionRate = 2, connectionBurst = 5;
    double addressRate = 50, addressBurst = 200;
    // After this many unknown codes from one address, each further one is answered
    // later: failureDelayMs, doubling up to maxFailureDelayMs. Failures are forgotten
    // at one per failureForgetMs.
    int failuresBeforeDelay = 5;
    int failureDelayMs = 500;
    int maxFailureDelayMs = 8000;
    int failureForgetMs = 10000;
    size_t maxQueuedReplies = 64;  // a peer that does not read is dropped
    // A stop waits this long for redemptions already taken to be answered.
    int stopDrainMs = 5000;
    std::string gameId = "pelomir";
};

struct ServerCounters {
    std::atomic<uint64_t> accepted{0}, refused{0}, evicted{0}, handshakes{0}, granted{0}, repeated{0}, used{0},
        notFound{0}, rateLimited{0}, delayed{0}, droppedBadFrame{0}, droppedBadSignature{0}, droppedIdle{0},
        droppedEarlyRequest{0}, droppedAtStop{0};
    // Accepts that failed (out of descriptors above all), and the listener's pauses
    // after them: one each, never a retry at once.
    std::atomic<uint64_t> acceptFailed{0}, acceptPaused{0};
};

class KeyCodeServer {
public:
    KeyCodeServer(ServerOptions options, RedeemQueue& queue);
    ~KeyCodeServer();
    KeyCodeServer(const KeyCodeServer&) = delete;
    KeyCodeServer& operator=(const KeyCodeServer&) = delete;

    // Binds, listens and starts the threads.
    Result<void> Start();
    uint16_t Port() const;
    uint16_t WebSocketPort() const;  // 0 without one
    // Stops accepting; every redemption already taken is answered (within stopDrainMs)
    // before its connection closes; idle connections close at once.
    void Stop();
    const ServerCounters& Counters() const;
    size_t OpenConnections() const;

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace pelomir::server
