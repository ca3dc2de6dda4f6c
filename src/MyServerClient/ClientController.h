#pragma once
// Front end of the key-code client: a queue of signed requests over one long-lived
// connection, opened on demand. Exactly one of a request's three actions runs, on the
// main thread (onRequestFail also runs after an onRequestSuccess that throws).
#include <atomic>
#include <functional>
#include <string>

#include "MyServerClient/ServerSettings.h"
#include "wire/Wire.h"

namespace pelomir {

struct Request {
    MySocketRequest request;
    std::function<void()> onRequestFail;
    std::function<void()> onConnectionFail;
    std::function<void(const MySocketResponse&)> onRequestSuccess;
};

class ClientController {
public:
    // At start-up on the main thread: makes the "ClientDispatcher" object (kept across
    // scenes) and arranges for the connection to close at quit. Opens no connection.
    static void ConnectToServerBeforeSceneLoad();

    // Any thread, after start-up. The caller's NOISE and SIGN are replaced.
    static void SendRequest(MySocketRequest request, std::function<void()> onRequestFail,
                            std::function<void(const MySocketResponse&)> onRequestSuccess,
                            std::function<void()> onConnectionFail = nullptr);

    static std::string TimeStamp();
    static float TimeSinceStartUp();

    // Main thread, before the first request (tests shorten the waits).
    static void SetSettings(ServerSettings settings);
    static ServerSettings Settings();

    // For tests and the status line: what the client is doing right now.
    static bool ConnectReady();
    static bool Requesting();
    static size_t Queued();
};

}  // namespace pelomir
