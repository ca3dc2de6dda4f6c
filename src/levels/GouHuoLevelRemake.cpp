/*
 * Counts straight strokes across an object and completes a node when enough were made in one
 * touch. PointerEnter stores where a stroke begins, and PointerExit measures it, shows the next
 * progress object and checks the target. Update and PointerExit both watch for a lifted finger and
 * call Release, which starts the count again.
 */
#include "levels/GouHuoLevelRemake.h"

#include <cmath>

#include "audio/SoundManager.h"
#include "engine/NodeController.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"

namespace pelomir {
using namespace platform;

namespace {
// A touch that can no longer be found counts as lifted.
bool Lifting(int pointerId) {
    const Touch* t = Input::Current().FindTouch(pointerId);
    return !t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled;
}
}  // namespace

void GouHuoLevelRemake::OnCreate() {
    count = 0;
    isFirst = true;
    isCheck = true;
}

void GouHuoLevelRemake::Release() {
    // After completion the count is already 0, so lifting the finger then leaves the progress
    // objects showing.
    if (count > 0)
        for (auto& p : progress)
            if (SceneObject* o = p.Get()) o->SetActive(false);
    count = 0;
    // Without this a finger lifted inside the object would leave its entry point behind,
    // and the next touch's first stroke would be measured from there.
    isFirst = true;
}

void GouHuoLevelRemake::Update() {
    const auto& touches = Input::Current().Touches();
    // Only the first touch in the list is looked at here.
    if (!touches.empty() && (touches.front().phase == TouchPhase::Ended || touches.front().phase == TouchPhase::Canceled)) Release();
    if (isDebug) LogInfo("levels", "rubbing count {}", count);
}

void GouHuoLevelRemake::PointerEnter(PointerEvent& e) {
    if (isDebug) LogInfo("levels", "enter ({},{})", e.position.x, e.position.y);
    if (!isCheck) return;
    if (isFirst) enterPos = e.position;
    isFirst = false;
}

void GouHuoLevelRemake::PointerExit(PointerEvent& e) {
    if (isDebug) LogInfo("levels", "exit ({},{}) lifting {}", e.position.x, e.position.y, Lifting(e.pointerId));
    if (!isCheck) return;
    // A lifted finger also leaves the object; that is the end of the rubbing, not a stroke.
    if (Lifting(e.pointerId)) {
        Release();
        return;
    }
    exitPos = e.position;
    isFirst = true;
    float dx = std::fabs(enterPos.x - exitPos.x), dy = std::fabs(enterPos.y - exitPos.y);
    float dist = Vec2::Distance(enterPos, exitPos);
    // With dir X, a stroke from (100,300) to (260,340) has dx 160 and dy 40: within Ylimit 60, and
    // its distance of about 165 passes minDistance 100, so it counts.
    bool straight = dir == SlideDir::Y ? dx <= Xlimit : dy <= Ylimit;
    if (isDebug)
        LogInfo("levels", "stroke ({},{}) -> ({},{}) dx {} dy {} distance {}", enterPos.x, enterPos.y, exitPos.x, exitPos.y, dx, dy, dist);
    if (!straight || dist < minDistance) return;
    ++count;
    if (isDebug) LogInfo("levels", "stroke counted: {}", count);
    // Strokes beyond the length of progress still count, but show nothing new.
    if (static_cast<size_t>(count) <= progress.size())
        if (SceneObject* o = progress[static_cast<size_t>(count) - 1].Get()) o->SetActive(true);
    if (auto* sound = SoundManager::Instance()) sound->PlaySoundEffect(AudioTypeDefault::Audio_Click);
    if (count < countTarget) return;
    count = 0;
    // Further strokes are ignored from here on, so the node is checked once.
    isCheck = false;
    if (NodeController* n = nc.Get()) n->CheckCompletion();
}

}  // namespace pelomir
