/*
 * Records the names of tapped objects in order and judges that record. AddClickOrderAction feeds
 * AddClick, which may also attach a numbered mark; when the mark's tween ends, MarkShown decides
 * whether a full record is wrong and must be reset. The three checks read the same record, each
 * with its own rule. Comparison is by name, so objects sharing a name are interchangeable.
 */
#include "blocks/click/ClickOrderCheck.h"

#include <algorithm>

#include "engine/InGameEventsHandler.h"
#include "engine/TweenGlue.h"
#include "platform/core/Result.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace pelomir {
using namespace platform;

namespace {
std::vector<std::string> Names(const std::vector<Ref<SceneObject>>& list) {
    std::vector<std::string> out;
    for (auto& r : list) {
        // Slots that were never assigned are left out: A, unset, B compares as A, B.
        if (!r.IsSet()) continue;
        // A destroyed entry keeps its slot with a name no object has.
        out.push_back(r ? r->Name() : std::string("\x01" "destroyed"));
    }
    return out;
}
bool Contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}
}  // namespace

std::vector<std::string> ClickOrderCheck::CorrectNames() const { return Names(CorrectOrder); }

// The name is recorded first because the record's length picks the mark's number. A MaxCount of 0
// or less means no limit. With MaxCount 3, a fourth tap empties the whole record in reset mode,
// itself included; otherwise the oldest name drops out and taps 2 to 4 remain.
void ClickOrderCheck::AddClick(SceneObject& go) {
    currentOrder.push_back(go.Name());
    if (!indexImage.empty()) AddIndexImage(go);
    if (MaxCount <= 0 || static_cast<int32_t>(currentOrder.size()) <= MaxCount) return;
    if (resetWhenFull)
        currentOrder.clear();
    else
        currentOrder.erase(currentOrder.begin());
}

void ClickOrderCheck::AddIndexImage(SceneObject& go) {
    size_t n = currentOrder.size();
    if (n == 0 || n > indexImage.size())
        throw Error(Owner().Path() + ": ClickOrderCheck has " + std::to_string(indexImage.size()) +
                    " number marks for tap " + std::to_string(n));
    SceneObject& mark = SceneObject::Create("index", &go);
    auto& rt = mark.AddComponent<RectTransform>();
    auto& img = mark.AddComponent<Image>();
    img.Sprite = indexImage[n - 1].key;
    // Keeps the mark from catching taps meant for the object beneath it.
    img.RaycastTarget = false;
    Vec2 size = SpriteNativeSize(img.Sprite);
    rt.SizeDelta = size;
    mark.GetTransform().SetLocalScale({0, 0, 0});
    // At the bottom-right corner of the tapped object's rectangle (its own space has the
    // pivot at the origin, which is where a centred child sits).
    RectF r{};
    if (auto* goRect = go.GetComponent<RectTransform>()) {
        goRect->Refresh();
        r = goRect->Rect();
    } else {
        mark.GetTransform().SetPosition(go.GetTransform().Position());
    }
    // For a rectangle with x -50, y -20 and width 100, the mark sits at (50, -20).
    rt.AnchoredPosition = {r.x + r.w, r.y};
    mark.GetTransform().SetLocalPosition({r.x + r.w, r.y, 0});
    currentIndexs.push_back(Ref<SceneObject>(&mark));
    // The tween may finish after this component is gone, so the callback goes through a Ref
    // instead of this.
    Ref<ClickOrderCheck> self(this);
    TweenLocalScale(mark, {1, 1, 1}, 0.1f, Ease::OutBack, [self] {
        if (auto* s = self.Get()) s->MarkShown();
    });
}

// Runs after each mark's tween but acts only on an exactly full record in reset mode. A correct
// record keeps its names and marks.
void ClickOrderCheck::MarkShown() {
    if (MaxCount <= 0 || static_cast<int32_t>(currentOrder.size()) != MaxCount || !resetWhenFull) return;
    if (currentOrder == CorrectNames()) return;
    InGameEventsHandler::LevelResult result;
    result.ShowPosition = GetTransform().Position();
    result.IsClear = false;
    InGameEventsHandler::OnShowLevelResult().OnNext(result);
    for (auto& m : currentIndexs)
        if (auto* o = m.Get()) o->Destroy();
    currentIndexs.clear();
    // Runs while currentOrder still holds the wrong sequence, so checks it triggers can judge that
    // sequence. Clearing earlier would show them an empty record.
    if (auto* nc = CheckWhenFalse.Get()) nc->CheckCompletion();
    currentOrder.clear();
}

void ClickOrderCheck::Clear() {
    currentOrder.clear();
    for (auto& m : currentIndexs)
        if (auto* o = m.Get()) o->Destroy();
    currentIndexs.clear();
}

bool ClickOrderCheck::Check() { return currentOrder == CorrectNames(); }

bool ClickOrderCheck::InvokeMethod(std::string_view method, const EventCall& call) {
    (void)call;
    if (method != "Clear") return false;
    Clear();
    return true;
}

void AddClickOrderAction::OnComplete() {
    if (auto* c = clickOrderCheck.Get()) c->AddClick(Owner());
    FinishActing = true;
}

bool FollowClickOrderCheck::Check() {
    auto* c = clickOrderCheck.Get();
    if (!c) return false;
    auto correct = c->CorrectNames();
    // Besides rejecting long records, this keeps std::equal from reading past the end of correct.
    // For A, B, C the record A, B passes, A, C fails and an empty one passes.
    if (c->currentOrder.size() > correct.size()) return false;
    return std::equal(c->currentOrder.begin(), c->currentOrder.end(), correct.begin());
}

// Without NeedIncludeAll, a record made up solely of included names passes, even if partial or
// empty. Otherwise each included name must appear and no excluded one may; names in neither list
// are tolerated. Including A, B and excluding C, the record A passes only without the flag, A, B,
// D passes either way and A, D fails.
bool IncludeExcludeClickOrderCheck::Check() {
    auto* c = clickOrderCheck.Get();
    if (!c) return false;
    auto inc = Names(IncludeGos);
    auto exc = Names(ExcludeGos);
    const auto& rec = c->currentOrder;
    if (!NeedIncludeAll) {
        bool all = std::all_of(rec.begin(), rec.end(),
                               [&](const std::string& n) { return Contains(inc, n) && !Contains(exc, n); });
        if (all) return true;
    }
    bool noneExcluded = std::none_of(exc.begin(), exc.end(), [&](const std::string& n) { return Contains(rec, n); });
    bool allIncluded = std::all_of(inc.begin(), inc.end(), [&](const std::string& n) { return Contains(rec, n); });
    return noneExcluded && allIncluded;
}

}  // namespace pelomir
