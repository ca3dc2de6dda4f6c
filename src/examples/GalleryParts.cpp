/*
 * Two independent demo components: one turns trigger contacts into a lamp's colour and label, the
 * other turns clicks into a spin and a pop of its target.
 */
#include "examples/GalleryParts.h"

#include "platform/core/SceneObject.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/ShapeRenderer.h"
#include "platform/rx/Disposable.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace pelomir {

using namespace platform;

void SensorLamp::OnStart() {
    // The colour the shape starts with serves as the unlit one, so it must be saved before Show
    // paints over it.
    if (ShapeRenderer* s = Lamp.Get()) offColor_ = s->Fill;
    Show();
}

void SensorLamp::OnTriggerEnter2D(Collider2D&) {
    // A count and not a flag: with two things inside, one leaving takes it from 2 to 1 and the
    // lamp stays lit.
    ++inside_;
    ++entered_;
    Show();
}

void SensorLamp::OnTriggerExit2D(Collider2D&) {
    if (inside_ > 0) --inside_;
    Show();
}

void SensorLamp::Show() {
    if (ShapeRenderer* s = Lamp.Get()) s->Fill = inside_ > 0 ? OnColor : offColor_;
    if (Text* t = Label.Get()) t->Value = inside_ > 0 ? OnText : OffText;
}

void TweenOnClick::OnStart() {
    // The fallback applies only when Trigger was never set; a set one that no longer resolves
    // leaves the component without a click handler.
    Button* b = Trigger.IsSet() ? Trigger.Get() : GetComponent<Button>();
    if (!b) return;
    b->OnClick().Subscribe([this] { Play(); }).AddTo(*this);
}

void TweenOnClick::Play() {
    SceneObject* t = Target.Get();
    if (!t) return;
    ++plays_;
    // Must come before the new tweens: the turn is relative, so starting from a half-finished one
    // would leave the target askew.
    tween::TweenManager::Current().KillAll(t, true);
    Transform& tr = t->GetTransform();
    tween::LocalRotate(tr, {0, 0, -360}, Seconds, tween::RotateMode::LocalAxisAdd).SetEase(tween::Ease::OutBack);
    tween::PunchScale(tr, {0.3f, 0.3f, 0}, Seconds * 0.8f, 6, 0.6f);
}

void RegisterExampleTypes(TypeRegistry& reg) {
    reg.AddComponent<TweenOnClick>("TweenOnClick", {Field("Trigger", &TweenOnClick::Trigger), Field("Target", &TweenOnClick::Target),
                                                    Field("Seconds", &TweenOnClick::Seconds)});
    reg.AddComponent<SensorLamp>("SensorLamp", {Field("Lamp", &SensorLamp::Lamp), Field("Label", &SensorLamp::Label),
                                                Field("OnColor", &SensorLamp::OnColor), Field("OnText", &SensorLamp::OnText),
                                                Field("OffText", &SensorLamp::OffText)});
}

}  // namespace pelomir
