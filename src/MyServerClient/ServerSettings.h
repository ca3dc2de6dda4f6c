#pragma once
// Where the key-code server is and how long the client waits for it. Read from
// content/settings/server.json, then member by member from the player's own copy.
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/core/Result.h"

namespace pelomir {

inline constexpr const char* SERVER_SETTINGS_FORMAT = "pelomir-server/1";

struct ServerSettings {
    std::string address = "127.0.0.1";
    uint16_t port = 11111;
    uint16_t webSocketPort = 11112;  // the same server, for the browser game (no TCP in a page)
    int connectWaitMs = 5000;       // a connect attempt must finish its handshake in this
    int requestWaitMs = 5000;       // a request waits this long for a usable connection
    int responseTimeoutMs = 10000;  // a sent request fails if no reply comes in this
    int sendTimeoutMs = 4000;       // a write that does not finish in this drops the connection

    // Applies the members present in the JSON object; unknown members are errors.
    Result<void> Apply(std::string_view json, const std::string& source);
    // The shipped file, then the user's file if it exists.
    static Result<ServerSettings> Load(const std::filesystem::path& shipped, const std::filesystem::path& user);
};

}  // namespace pelomir
