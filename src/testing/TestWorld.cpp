#include "testing/TestWorld.h"

#include <cmath>

namespace pelomir::testing {

TestWorld::TestWorld() {
    platform::FrameLoop::Current();  // builds World, routines and the phases
}

TestWorld::~TestWorld() {
    // Tear down while still installed, so dying services can reach each other.
    context_.reset();
    scope_.reset();
}

void TestWorld::Step(int frames, float dt) {
    for (int i = 0; i < frames; ++i) Loop().Step(dt);
}

void TestWorld::StepSeconds(double seconds, float dt) {
    int frames = static_cast<int>(std::ceil(seconds / dt - 1e-6));
    Step(frames, dt);
}

}  // namespace pelomir::testing
