#include "levels/g208_fly.h"

#include <algorithm>

#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/time/Time.h"

namespace pelomir {
using namespace platform;

// A new play of the level sends flies again, the first one at once.
void g208_fly::OnEnable() {
    stopped_ = false;
    wait_ = 0;
}

void g208_fly::Update() {
    if (stopped_) return;
    wait_ -= Time::Current().DeltaTime();
    if (wait_ > 0) return;
    Release();
    // At most one fly a frame, however small (or negative) the authored time.
    wait_ = std::max(0.0f, wait_ + time);
}

SceneObject* g208_fly::Release() {
    SceneObject* from = pool.Get();
    SceneObject* to = flys.Get();
    if (!from || !to || from->ChildCount() == 0) return nullptr;
    SceneObject* fly = nullptr;
    if (from->ChildCount() > 1) {
        fly = &from->Child(1);
        fly->SetParent(to, false);
    } else {
        auto copy = Clone(from->Child(0), to);
        if (!copy) return nullptr;
        fly = *copy;
    }
    Random& rng = Random::Current();
    float x = rng.Value() < 0.5f ? -EDGE_X : EDGE_X;
    float y = MinMaxY.x + rng.Value() * (MinMaxY.y - MinMaxY.x);
    fly->GetTransform().SetLocalPosition({x, y, fly->GetTransform().LocalPosition().z});
    fly->SetActive(true);
    return fly;
}

void g208_fly::Stop() { stopped_ = true; }

bool g208_fly::InvokeMethod(std::string_view method, const EventCall&) {
    if (method != "Stop") return false;
    Stop();
    return true;
}

}  // namespace pelomir
