/*
 * Places objects directly, swaps their positions at random and makes one object follow another.
 * The node actions do their work within OnComplete and set FinishActing in the same call, skipping
 * missing objects. Resetting depends on positions recorded in OnStart, and the followers work in
 * Update from state kept between frames. Both shuffles use the same insertion routine.
 */
#include "blocks/motion/SetTransformAction.h"

#include "blocks/touch/PointerSpace.h"
#include "platform/core/Context.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/time/Time.h"

namespace pelomir {
using namespace platform;

// Every element is inserted once, so the result is a permutation of the input, and an empty input
// gives an empty output. Example: A, B, C with the picks 0, 0, 1 grow as A, then B A, then B C A.
template <class T>
std::vector<T> RandomInsertion(const std::vector<T>& in) {
    std::vector<T> out;
    out.reserve(in.size());
    for (const T& v : in) {
        int at = Random::Current().Range(0, static_cast<int>(out.size()));
        out.insert(out.begin() + at, v);
    }
    return out;
}
// The template body lives in this source file, so other files can link just the element types
// instantiated here; a new type needs its own line.
template std::vector<Vec3> RandomInsertion(const std::vector<Vec3>&);
template std::vector<ObjectRef> RandomInsertion(const std::vector<ObjectRef>&);

void SetTransformAction::OnComplete() {
    if (SceneObject* t = TargetTransform.Get()) {
        Transform& tr = t->GetTransform();
        tr.SetLocalPosition(Postition);
        tr.SetLocalScale(Scale);
        tr.SetLocalEulerAngles(Rotation);
    }
    FinishActing = true;
}

void SetRelativePositionAction::OnComplete() {
    SceneObject* item = Item.Get();
    SceneObject* target = Target.Get();
    // The offset is added in world space, so the target's rotation and scale do not affect it.
    if (item && target) item->GetTransform().SetPosition(target->GetTransform().Position() + Postition);
    FinishActing = true;
}

void SetParentAction::OnComplete() {
    SceneObject* t = target.Get();
    // An unset parent means the scene root; a destroyed one leaves the object alone.
    if (t && !parent.IsDestroyed()) t->SetParent(parent.Get(), true);
    FinishActing = true;
}

void resetPosAction::OnStart() {
    // All objects are settled before any position is recorded, so no recorded position predates a
    // later settle.
    for (auto& r : trs)
        if (r) SettleLayout(*r);
    poss.clear();
    // A missing entry still stores a zero position, which keeps poss and trs aligned by index.
    for (auto& r : trs) poss.push_back(r ? r->GetTransform().Position() : Vec3{});
}

void resetPosAction::OnComplete() {
    for (size_t i = 0; i < trs.size() && i < poss.size(); ++i)
        if (SceneObject* o = trs[i].Get()) o->GetTransform().SetPosition(poss[i]);
    FinishActing = true;
}

void randomExchangePos::OnComplete() {
    std::vector<ObjectRef> alive;
    for (auto& r : transformList)
        if (r) alive.push_back(r);
    std::vector<Vec3> p;
    // All positions are read before the first one is written; otherwise an object could receive a
    // place that had already been overwritten.
    for (auto& r : alive) p.push_back(r->GetTransform().Position());
    std::vector<Vec3> q = RandomInsertion(p);
    for (size_t i = 0; i < alive.size(); ++i) alive[i]->GetTransform().SetPosition(q[i]);
    FinishActing = true;
}

void RandomChangePos::OnStart() {
    if (ChangeInStart) Change();
}

void RandomChangePos::Change() {
    std::vector<ObjectRef> alive;
    for (auto& r : transTargets)
        if (r) alive.push_back(r);
    std::vector<Vec3> p;
    for (auto& r : alive) p.push_back(r->GetTransform().Position());
    // Here the objects are shuffled and the places keep their order: with objects A, B shuffled to
    // B, A, B takes A's place and A takes B's.
    std::vector<ObjectRef> shuffled = RandomInsertion(alive);
    for (size_t i = 0; i < shuffled.size(); ++i) shuffled[i]->GetTransform().SetPosition(p[i]);
}

bool RandomChangePos::InvokeMethod(std::string_view method, const EventCall&) {
    if (method != "Change") return false;
    Change();
    return true;
}

void SetFanXiangAction::OnComplete() {
    for (auto& pair : ObjPairList) {
        // Each side flips its own flag independently, so a pair shows opposite looks afterwards
        // only if it did so before.
        if (SceneObject* l = pair.Liang.Get()) l->SetActive(!l->ActiveSelf());
        if (SceneObject* a = pair.An.Get()) a->SetActive(!a->ActiveSelf());
    }
    FinishActing = true;
}

void FollowAction::OnStart() {
    if (SceneObject* d = des.Get()) {
        SettleLayout(*d);
        last_ = d->GetTransform().Position();
        has_ = true;
    }
}

void FollowAction::Update() {
    SceneObject* d = des.Get();
    SceneObject* s = src.Get();
    if (!d) return;
    Vec3 now = d->GetTransform().Position();
    if (has_ && s && !(now == last_)) s->GetTransform().Translate(now - last_);
    // Updated even when src is missing, so movement from that time is not applied in one jump
    // later. If des was missing at start, the first frame that has it just records this baseline.
    last_ = now;
    has_ = true;
}

namespace {
struct FollowState {
    bool stopAll = false;
};
}  // namespace

bool& FollowMove::stopAll() { return Context::Current().Service<FollowState>().stopAll; }

// Enabling always allows movement again, so an earlier setCanMove(false) does not outlast a
// disable and enable; stopAll is left untouched.
void FollowMove::OnEnable() { canMove = true; }

void FollowMove::Update() {
    if (!canMove || stopAll()) return;
    SceneObject* t = target.Get();
    if (!t) return;
    Vec3 pos = GetTransform().Position();
    Vec3 to = t->GetTransform().Position();
    float dx = pos.x - to.x, dy = pos.y - to.y;
    float d = std::sqrt(dx * dx + dy * dy);
    // Besides ending the approach, this keeps the division by d below away from zero.
    if (d <= ARRIVED) return;
    // Never past the target, whatever the frame time.
    float k = 1 - std::min(1.0f, speed * Time::Current().DeltaTime() / d);
    // k is the share of the distance that remains. From (0, 0) to (3, 4), d is 5; speed 10 with a
    // 0.1 s frame covers 1, so k is 0.8 and the new position is (0.6, 0.8). z is kept.
    GetTransform().SetPosition({to.x + dx * k, to.y + dy * k, pos.z});
}

bool FollowMove::InvokeMethod(std::string_view method, const EventCall& call) {
    if (method == "setCanMove") setCanMove(call.Bool);
    else if (method == "setStopAll") setStopAll(call.Bool);
    else return false;
    return true;
}

}  // namespace pelomir
