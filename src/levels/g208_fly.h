#pragma once
// Flies keep coming: from the first frame, every `time` seconds one fly leaves `pool`
// for `flys` at the left or right edge (local x -400 or 400) and a height within
// MinMaxY. The pool's child 1 goes first; when only child 0 is left, copies of it come.
#include "engine/EditorEvent.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace pelomir {

class g208_fly : public platform::Component, public IEventReceiver {
public:
    platform::Ref<platform::SceneObject> pool;
    platform::Ref<platform::SceneObject> flys;
    float time = 1;  // seconds between two flies
    platform::Vec2 MinMaxY{-200, 200};

    static constexpr float EDGE_X = 400;

    void Stop();
    bool Stopped() const { return stopped_; }
    // Sends out one fly now; null when the pool is empty.
    platform::SceneObject* Release();
    bool InvokeMethod(std::string_view method, const EventCall& call) override;

protected:
    void OnEnable() override;
    void Update() override;

private:
    bool stopped_ = false;
    float wait_ = 0;  // seconds to the next fly
};

}  // namespace pelomir
