/*
 * Handles two kinds of input, both reachable by method name through InvokeMethod. Numbered picks
 * go into CurrentOrder, which Check compares with Answer. On the toggle panel the choice lives in
 * each button's state flag; the Answer methods read those flags through Matches, and a match runs
 * that answer's node while a mismatch flashes the wrong mark.
 */
#include "blocks/click/SortCheck.h"

#include <algorithm>

#include "engine/TweenGlue.h"
#include "platform/core/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/ui/Image.h"

namespace pelomir {
using namespace platform;

void SortCheck::AddOrderList(Image& image) {
    SceneObject& obj = image.Owner();
    // An image that is already active counts as picked, so tapping it again adds nothing until
    // ClearOrderList hides it.
    if (obj.ActiveSelf()) return;
    obj.SetActive(true);
    CurrentOrder.push_back(Ref<Image>(&image));
    // The position just filled chooses the sprite: the third pick has k = 2 and gets Numbers[2].
    // When there is no such number image, the pick stays recorded and shown with the sprite it
    // had.
    size_t k = CurrentOrder.size() - 1;
    if (k >= Numbers.size() || Numbers[k].empty()) {
        LogError("level", "序号图片列表越界！");
        return;
    }
    image.Sprite = Numbers[k].key;
}

void SortCheck::ClearOrderList() {
    for (auto& r : CurrentOrder)
        if (auto* img = r.Get()) img->Owner().SetActive(false);
    CurrentOrder.clear();
}

bool SortCheck::Check() {
    if (CurrentOrder.size() != Answer.size()) return false;
    // Entries are compared by identity, and a null pick fails even against a null Answer entry.
    for (size_t i = 0; i < Answer.size(); ++i)
        if (!CurrentOrder[i].Get() || CurrentOrder[i].Get() != Answer[i].Get()) return false;
    return true;
}

bool SortCheck::InvokeMethod(std::string_view method, const EventCall& call) {
    if (method == "ClearOrderList") {
        ClearOrderList();
        return true;
    }
    if (method == "AddOrderList") {
        if (auto* o = call.Target.Get())
            if (auto* img = o->GetComponent<Image>()) AddOrderList(*img);
        return true;
    }
    return false;
}

void selectedBtn::OnStart() {
    if (Owner().ChildCount() > 0) go = Ref<SceneObject>(&Owner().Child(0));
}

void selectedBtn::SetState(bool s) {
    state = s;
    if (auto* mark = go.Get()) mark->SetActive(s);
}

void selectedBtn::Click(PointerEvent&) { SetState(!state); }

bool selectedBtnMgr::Matches(const std::vector<int32_t>& answer) {
    // Goes over the buttons rather than the answer, so an extra selected button fails as surely as
    // a missing one: for {0, 10}, buttons 0 and 10 must be on and the others off. A null button
    // counts as off.
    for (size_t i = 0; i < seles.size(); ++i) {
        bool want = std::find(answer.begin(), answer.end(), static_cast<int32_t>(i)) != answer.end();
        selectedBtn* b = seles[i].Get();
        bool is = b && b->state;
        if (is != want) {
            ShowWrong();
            return false;
        }
    }
    return true;
}

void selectedBtnMgr::Answer1() {
    if (!Matches(answer1)) return;
    // The buttons are cleared before the node runs, so whatever completion triggers finds an empty
    // selection. Answer3 leaves its selection in place.
    ResetState();
    if (auto* n = an1.Get()) n->CheckCompletion();
}

void selectedBtnMgr::Answer2() {
    if (!Matches(answer2)) return;
    ResetState();
    if (auto* n = an2.Get()) n->CheckCompletion();
}

void selectedBtnMgr::Answer3() {
    if (!Matches(answer3)) return;
    if (auto* n = nc.Get()) n->CheckCompletion();
}

void selectedBtnMgr::ResetState() {
    for (auto& r : seles)
        if (auto* b = r.Get()) b->SetState(false);
}

void selectedBtnMgr::ShowWrong() {
    // isShow stays set until the tween's callback clears it, so more wrong answers during the
    // flash do not start a second tween on the same alpha.
    if (isShow) return;
    Image* img = wrong.Get();
    if (!img) return;
    isShow = true;
    // In and out once: 0.5 s to opaque, 0.5 s back.
    Ref<selectedBtnMgr> self(this);
    // The callback holds a Ref because the panel may be destroyed before the flash ends.
    TweenAlphaYoyo(AlphaChannel::Of(*img), 1, 0.5f, 2, [self] {
        if (auto* s = self.Get()) s->isShow = false;
    });
}

bool selectedBtnMgr::InvokeMethod(std::string_view method, const EventCall&) {
    if (method == "Answer1") Answer1();
    else if (method == "Answer2") Answer2();
    else if (method == "Answer3") Answer3();
    else if (method == "ResetState") ResetState();
    else if (method == "ShowWrong") ShowWrong();
    else return false;
    return true;
}

}  // namespace pelomir
