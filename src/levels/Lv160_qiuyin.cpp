/*
 * Follows one touch per frame and compares the points it has passed with the required order.
 * OnStart stores that order as canvas positions in correct_; each stroke then moves entries from
 * cur_, the points still free, to tmp_, the points caught. tmpIndex_ grows beside tmp_ and drives
 * the marks. Update handles finger down and up first, then catches a point, then draws the live
 * line and tests for a win.
 */
#include "levels/Lv160_qiuyin.h"

#include <algorithm>
#include <cmath>

#include "audio/SoundManager.h"
#include "engine/NodeController.h"
#include "engine/TweenGlue.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"

namespace pelomir {
using namespace platform;

namespace {
// Canvas pixels of a point: its rectangle's centre on the canvas, or its world
// position under the main camera.
Vec2 ScreenOf(SceneObject& o) {
    if (auto* rt = o.GetComponent<RectTransform>()) {
        rt->Refresh();
        return rt->ScreenCenter();
    }
    if (Camera* cam = Camera::Main()) return cam->WorldToScreen(o.GetTransform().Position());
    return {};
}
}  // namespace

void Lv160_qiuyin::OnStart() {
    // Positions are read once, so a point that moves later is still caught where it stood at the
    // start.
    correct_.clear();
    for (const Ref<SceneObject>& p : goLinePointsCorrect)
        if (SceneObject* o = p.Get()) correct_.push_back(ScreenOf(*o));
    ResetStroke();
}

void Lv160_qiuyin::ResetStroke() {
    cur_ = correct_;
    tmp_.clear();
    tmpIndex_.clear();
    // Comes last because it reads tmpIndex_; emptied, it switches all marks and segments off.
    ShowMarks();
}

void Lv160_qiuyin::ShowMarks() {
    for (size_t i = 0; i < litPoints.size(); ++i)
        if (SceneObject* o = litPoints[i].Get())
            o->SetActive(std::find(tmpIndex_.begin(), tmpIndex_.end(), static_cast<int>(i)) != tmpIndex_.end());
    // Segment i shows while the stroke so far runs through points 0..i+1 in order.
    size_t inOrder = 0;
    while (inOrder < tmpIndex_.size() && tmpIndex_[inOrder] == static_cast<int>(inOrder)) ++inOrder;
    // For a stroke of points 0, 1, 3 inOrder stops at 2, so segment 0 shows (0 + 2 <= 2) and
    // segment 1 does not.
    for (size_t i = 0; i < segments.size(); ++i)
        if (SceneObject* o = segments[i].Get()) o->SetActive(i + 2 <= inOrder);
}

void Lv160_qiuyin::DrawLiveLine(const Vec2* finger) {
    SceneObject* line = liveLine.Get();
    if (!line) return;
    auto* rt = line->GetComponent<RectTransform>();
    auto* parent = line->Parent() ? line->Parent()->GetComponent<RectTransform>() : nullptr;
    if (!finger || tmp_.empty() || !rt || !parent) {
        if (line->ActiveSelf()) line->SetActive(false);
        return;
    }
    parent->Refresh();
    // Both ends are canvas pixels and must be turned into the parent's space before they can place
    // the line. From (0, 0) to (30, 40) the centre is (15, 20), the length 50 and the angle about
    // 53 degrees.
    Vec2 a = parent->ScreenToLocal(tmp_.back());
    Vec2 b = parent->ScreenToLocal(*finger);
    rt->AnchoredPosition = (a + b) * 0.5f;
    rt->SizeDelta = {(b - a).Length(), rt->SizeDelta.y};
    Vec3 e = line->GetTransform().LocalEulerAngles();
    line->GetTransform().SetLocalEulerAngles({e.x, e.y, std::atan2(b.y - a.y, b.x - a.x) / DEG2RAD});
    line->SetActive(true);
}

void Lv160_qiuyin::Update() {
    if (won_) return;
    Input& in = Input::Current();
    const Touch* t = in.TouchCount() > 0 ? &in.GetTouch(0) : nullptr;
    bool down = t && (t->phase == TouchPhase::Began);
    // With no touch reported, a stroke still being recorded counts as lifted, so a missed Ended
    // phase cannot leave it open.
    bool up = t ? (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) : recording_;
    if (down || up) {
        // Decided before ResetStroke empties tmp_. A stroke of one point or none ends without
        // completing ncWrong.
        bool judged = up && recording_ && tmp_.size() >= 2;
        recording_ = down;
        ResetStroke();
        if (judged)
            if (NodeController* nc = ncWrong.Get()) nc->CheckCompletion();
    }
    if (!recording_ || !t) {
        DrawLiveLine(nullptr);
        return;
    }
    for (size_t i = 0; i < cur_.size(); ++i) {
        if ((cur_[i] - t->position).Length() > catchRadius) continue;
        Vec2 p = cur_[i];
        cur_.erase(cur_.begin() + static_cast<long>(i));
        tmp_.push_back(p);
        // The point was copied from correct_, so exact equality finds its index. If two points
        // share a position, the first index not yet in the stroke is taken.
        for (size_t k = 0; k < correct_.size(); ++k)
            if (correct_[k] == p && std::find(tmpIndex_.begin(), tmpIndex_.end(), static_cast<int>(k)) == tmpIndex_.end()) {
                tmpIndex_.push_back(static_cast<int>(k));
                if (k < litPoints.size())
                    if (SceneObject* lit = litPoints[k].Get()) {
                        lit->GetTransform().SetLocalScale({0.5f, 0.5f, 1});
                        TweenLocalScale(*lit, {1, 1, 1}, 0.25f, Ease::OutBack);
                    }
                break;
            }
        ShowMarks();
        if (SoundManager* s = SoundManager::Instance()) s->PlaySoundEffect(AudioTypeDefault::Audio_Bubble);
        break;
    }
    DrawLiveLine(&t->position);
    // A stroke through all the points in another order does not match and waits for the finger to
    // lift. The empty test keeps a level without points from being won at the first touch.
    if (tmp_ == correct_ && !tmp_.empty()) {
        won_ = true;  // one win: later frames and strokes do nothing
        recording_ = false;
        DrawLiveLine(nullptr);
        if (NodeController* nc = ncWin.Get()) nc->CheckCompletion();
    }
}

}  // namespace pelomir
