#pragma once
// A fresh headless world per test: its own Context, a manual clock, captured log,
// and throwing asserts. Step the frames; never sleep.
#include <memory>
#include <optional>

#include "platform/core/Assert.h"
#include "platform/core/Context.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/time/FrameLoop.h"
#include "platform/time/Time.h"

namespace pelomir::testing {

class TestWorld {
public:
    static constexpr float DT = 1.0f / 60.0f;

    TestWorld();
    ~TestWorld();
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    platform::Context& GetContext() { return *context_; }
    platform::World& GetWorld() { return platform::World::Current(); }
    platform::FrameLoop& Loop() { return platform::FrameLoop::Current(); }
    platform::Time& GetTime() { return platform::Time::Current(); }
    platform::LogCapture& Log() { return log_; }

    void Step(int frames = 1, float dt = DT);
    // Steps until `seconds` of game time have passed (rounded up to whole frames).
    void StepSeconds(double seconds, float dt = DT);
    platform::SceneObject& Create(const char* name, platform::SceneObject* parent = nullptr) {
        return platform::SceneObject::Create(name, parent);
    }

private:
    platform::LogCapture log_;
    platform::ThrowingAssertScope asserts_;
    std::unique_ptr<platform::Context> context_ = std::make_unique<platform::Context>();
    std::optional<platform::ContextScope> scope_{std::in_place, *context_};
};

}  // namespace pelomir::testing
