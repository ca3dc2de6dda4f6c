#pragma once
// The developer level runner: one level of the catalogue, entered through the game's
// own flow (GameManager: profile, sounds, the level-start report, clear rules, the
// in-game screens), optionally with an input script played on it once it is up.
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Result.h"
#include "platform/input/InputScript.h"

namespace pelomir::app {

class LevelRunner {
public:
    // The level whose game template is `templateKey` ("levels/level_007"), if any.
    static std::optional<std::string> LevelOfTemplate(const std::string& templateKey);

    // Sets up the start-up to enter level `key` (level_007) at once, without the splash.
    // Call before GameManager::onGameStart.
    static Result<std::unique_ptr<LevelRunner>> Open(const std::string& key, std::optional<platform::InputScript> script);
    ~LevelRunner();
    LevelRunner(const LevelRunner&) = delete;
    LevelRunner& operator=(const LevelRunner&) = delete;

    bool HasScript() const;
    // True while the script has not finished.
    bool Playing() const;
    const platform::ScriptReport& Report() const;
    const std::string& Key() const;

private:
    struct Impl;
    explicit LevelRunner(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace pelomir::app
