/*
 * Starts the render system off screen for each test and offers frames as pixel arrays. A test sets
 * up objects in the world, calls Frame to step and read back, and looks at single pixels.
 */
#pragma once
// A test world drawing with the software renderer off screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/render/RenderSystem.h"
#include "testing/TestWorld.h"

namespace pelomir::testing {

// The fallback is relative to the working directory.
inline std::filesystem::path TestContentRoot() {
    const char* env = std::getenv("PELOMIR_CONTENT_DIR");
    return env ? std::filesystem::path(env) : std::filesystem::path("content");
}

class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        auto r = platform::RenderSystem::Current().StartOffscreen(TestContentRoot());
        ASSERT_TRUE(r.ok()) << r.error();
    }
    platform::RenderSystem& Render() { return platform::RenderSystem::Current(); }
    std::vector<uint32_t> Frame() {
        world.Step();
        auto px = Render().GetRenderer().ReadPixels();
        EXPECT_TRUE(px.ok());
        return px.ok() ? *px : std::vector<uint32_t>{};
    }
    // Rows run from the top. The point must lie on the canvas; alpha is masked off.
    static uint32_t At(const std::vector<uint32_t>& px, int x, int y) {
        return px[static_cast<size_t>(y) * platform::CANVAS_WIDTH + static_cast<size_t>(x)] & 0xFFFFFFu;
    }

    TestWorld world;
};

}  // namespace pelomir::testing
