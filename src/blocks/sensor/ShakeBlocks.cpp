/*
 * Detects three kinds of shaking and runs the node in NC. The phone check compares readings of
 * successive frames, the trigger check times the gap between two entries, and the drag check
 * samples positions between press and release. Each keeps its measurements in its own fields.
 */
#include "blocks/sensor/ShakeBlocks.h"

#include "platform/core/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/input/Sensors.h"
#include "platform/physics/Collider2D.h"
#include "platform/rx/Sources.h"
#include "platform/time/Time.h"

namespace pelomir {
using namespace platform;

namespace {
void Run(const Ref<NodeController>& nc) {
    if (NodeController* n = nc.Get()) n->CheckCompletion();
}
}  // namespace

void ShackMobilCheck::Update() {
    Vec3 acc = Sensors::Current().Acceleration();
    currentAcc = shackY ? acc.y : acc.x;
    if (!hasReading_) {
        hasReading_ = true;
        previousAcc = currentAcc;
        dAcc = 0;
        return;
    }
    dAcc = currentAcc - previousAcc;
    previousAcc = currentAcc;
    // The sign matters: a rise from 0.1 to 1.0 gives 0.9 and runs the node, while the same fall
    // does not.
    if (dAcc > JUMP) {
        LogInfo("level", "{}", dAcc);
        Run(NC);
    }
}

void ShackCheck::OnTriggerEnter2D(Collider2D& other) {
    if (!Item || Item.Get() != &other.Owner()) return;
    ++count;
    // Entry 1 starts the timer, entry 2 stops it and entry 3 starts a new swing.
    if (count % 2 == 1) {
        Timing = true;
        return;
    }
    if (logTime) LogInfo("level", "{}", time_);
    if (minTime <= time_ && time_ <= maxTime) Run(NC);
    // Cleared after the test, so the next swing is timed from zero.
    time_ = 0;
    Timing = false;
}

void ShackCheck::Update() {
    if (Timing) time_ += Time::Current().DeltaTime();
}

void ShackSetup::PointerDown(PointerEvent&) {
    Sample(Time::Current().DeltaTime());
    Ref<ShackSetup> self(this);
    sampler_ = rx::Interval(SAMPLE_SECONDS).Subscribe([self](const long&) {
        if (ShackSetup* s = self.Get()) s->Sample(Time::Current().DeltaTime());
    });
}

void ShackSetup::PointerUp(PointerEvent&) {
    sampler_.Dispose();
    AccelerationCount = 0;
    lastPos = {};
    lastSpeed = 0;
}

void ShackSetup::Sample(float dt) {
    // A paused or first frame has no time: a speed over it would be infinite.
    if (!(dt > 0)) return;
    Vec3 pos = GetTransform().Position();
    towardPos = pos - lastPos;
    float m = towardPos.Length();
    // The old speed must be saved before lastSpeed is overwritten, since the acceleration below is
    // their difference.
    float prev = lastSpeed;
    lastPos = pos;
    lastSpeed = m / (dt * 20);
    float acc = (m / (dt * 20) - prev) / SAMPLE_SECONDS;
    // Zero means that the speed has not changed since the last sample, as at rest. The second such
    // sample discards the strong ones counted so far.
    if (acc == 0) {
        if (++stopTimeCount > 1) {
            AccelerationCount = 0;
            stopTimeCount = 0;
        }
    }
    // Moving 2 units with dt 0.02 gives speed 5; from rest that is an acceleration of 50, above
    // STRONG, so it counts.
    if (acc > STRONG) ++AccelerationCount;
    if (AccelerationCount >= 2) {
        AccelerationCount = 0;
        NodeController* n = NC.Get();
        if (n && n->Owner().ActiveInHierarchy()) n->CheckCompletion();
    }
}

}  // namespace pelomir
