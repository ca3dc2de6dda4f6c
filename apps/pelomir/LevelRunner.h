#pragma once
// The developer level runner: one level in the window (or headless) with a minimal
// frame around it (title, hint, reset, the correct/wrong mark), until the real
// in-game screens exist. --solve plays the level's solution script in it.
#include <memory>
#include <string>

#include "platform/core/Result.h"

namespace pelomir::app {

class LevelRunner {
public:
    // Instantiates levels/<key> (its caption) with the frame. With `solve`, the solution
    // script starts playing at once.
    static Result<std::unique_ptr<LevelRunner>> Open(const std::string& key, bool solve);
    ~LevelRunner();
    LevelRunner(const LevelRunner&) = delete;
    LevelRunner& operator=(const LevelRunner&) = delete;

    // True while a solution is being played.
    bool Solving() const;
    // A message when the solution did not play as expected, else empty.
    std::string SolveProblem() const;

private:
    struct Impl;
    explicit LevelRunner(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace pelomir::app
