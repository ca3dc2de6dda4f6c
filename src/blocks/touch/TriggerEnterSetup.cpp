/*
 * Runs nodes and events when colliders touch, or when a watched object moves or changes size.
 * Contact callbacks act at once, some only for one chosen owner. The setups subscribe to every
 * frame instead: Watch compares each sample with the previous one and tells a callback, which runs
 * the node either on each change or on the first still frame after one. The frame callbacks
 * capture handles to the node and target, not the component itself.
 */
#include "blocks/touch/TriggerEnterSetup.h"

#include <functional>
#include <memory>

#include "platform/core/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/physics/Collider2D.h"
#include "platform/rx/Sources.h"

namespace pelomir {
using namespace platform;

namespace {
void Run(const Ref<NodeController>& nc) {
    if (auto* n = nc.Get()) n->CheckCompletion();
}

// Each frame: `sample` of the target; `fire(changed)` decides. Ignores the value at
// subscription. A destroyed target stops the watch quietly.
rx::Disposable Watch(Ref<SceneObject> target, std::function<Vec3(SceneObject&)> sample,
                     std::function<void(bool changed)> onFrame) {
    // Shared so that the previous sample outlives this call and survives copies of the callback.
    auto last = std::make_shared<std::optional<Vec3>>();
    if (auto* t = target.Get()) *last = sample(*t);
    return rx::EveryFrame().Subscribe([target, sample, onFrame, last](const long&) {
        SceneObject* t = target.Get();
        if (!t) return;
        Vec3 now = sample(*t);
        // A squared length below 1e-10 means a step under 0.00001 counts as still, even if such
        // steps add up over many frames. With no earlier sample, the first one counts as changed.
        bool changed = !last->has_value() || !((now - **last).Length() * (now - **last).Length() < 1e-10f);
        *last = now;
        onFrame(changed);
    });
}

// Runs the node when a change is followed by a still frame.
std::function<void(bool)> StopDetector(Ref<NodeController> node) {
    auto moved = std::make_shared<bool>(false);
    return [node, moved](bool changed) {
        if (changed) {
            *moved = true;
        } else if (*moved) {
            *moved = false;
            // The flag is cleared first, so one stop gives one run: positions 0, 1, 2, 2, 2 run
            // the node only at the first repeated 2.
            Run(node);
        }
    };
}
Vec3 WorldPos(SceneObject& o) { return o.GetTransform().Position(); }
Vec3 LocalScale(SceneObject& o) { return o.GetTransform().LocalScale(); }
}  // namespace

void TriggerEnterSetup::OnTriggerEnter2D(Collider2D& other) {
    if (logTrigger) LogInfo("level", "进入碰撞:{}", other.Owner().Name());
    // An unset tr matches nothing.
    if (tr.Get() != &other.Owner()) return;
    Run(TriggerEnterNc);
    InvokeEvent(EnterEvent);
    isEnter = true;
}

void TriggerEnterSetup::OnTriggerExit2D(Collider2D& other) {
    if (logTrigger) LogInfo("level", "退出碰撞:{}", other.Owner().Name());
    if (tr.Get() != &other.Owner()) return;
    Run(TriggerExitNc);
    InvokeEvent(ExitEvent);
    isEnter = false;
}

bool TriggerEnterCheck::Check() { return enterSetup && enterSetup->isEnter; }

void TriggerEnterLastSetup::Setup(NodeController& nc) {
    Ref<NodeController> node(&nc);
    Ref<TriggerEnterSetup> setup = enterSetup;
    sub_ = rx::EveryFrame().Subscribe([node, setup](const long&) {
        if (setup && setup->isEnter) Run(node);
    });
}

bool OnColliderEnter::Counts(const Collision2D& c) const {
    if (!bUseTarget) return true;
    // With bUseTarget set, an empty target or a contact without a collider never counts.
    return c.otherCollider && transTarget.Get() == &c.otherCollider->Owner();
}

void OnColliderEnter::OnCollisionEnter2D(const Collision2D& c) {
    if (Counts(c)) InvokeEvent(onEnterEvent);
}

void OnColliderEnter::OnCollisionExit2D(const Collision2D& c) {
    if (Counts(c)) InvokeEvent(onExitEvent);
}

void DestroyCollider::OnCollisionEnter2D(const Collision2D& c) {
    if (c.otherCollider) c.otherCollider->Owner().Destroy();
}

void MovementSetup::Setup(NodeController& nc) {
    sub_ = Watch(TargetTransfrom, WorldPos, StopDetector(Ref<NodeController>(&nc)));
}

void MovementLastSetup::Setup(NodeController& nc) {
    Ref<NodeController> node(&nc);
    sub_ = Watch(TargetTransfrom, WorldPos, [node](bool changed) {
        if (changed) Run(node);
    });
}

void ChangeScaleStopSetup::Setup(NodeController& nc) {
    // Local scale only: a scaled parent goes unnoticed.
    sub_ = Watch(TargetTransfrom, LocalScale, StopDetector(Ref<NodeController>(&nc)));
}

}  // namespace pelomir
