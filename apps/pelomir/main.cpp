// Placeholder entry until the template loader lands in the next commit.
#include <CLI/CLI.hpp>

#include "platform/core/Context.h"
#include "platform/time/FrameLoop.h"
#include "platform/device/Log.h"

int main(int argc, char** argv) {
    CLI::App app{"pelomir"};
    bool headless = false;
    int frames = 60;
    app.add_flag("--headless", headless, "No window, no sound card");
    app.add_option("--frames", frames, "Frames to step headless");
    CLI11_PARSE(app, argc, argv);
    pelomir::platform::Context ctx;
    pelomir::platform::ContextScope scope(ctx);
    for (int i = 0; i < frames; ++i) pelomir::platform::FrameLoop::Current().Step(1.0f / 60.0f);
    pelomir::platform::LogInfo("app", "stepped {} frames", frames);
    return 0;
}
