#include "examples/GalleryParts.h"

#include "platform/core/SceneObject.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/ShapeRenderer.h"
#include "platform/ui/Text.h"

namespace pelomir {

using namespace platform;

void SensorLamp::OnStart() {
    if (ShapeRenderer* s = Lamp.Get()) offColor_ = s->Fill;
    Show();
}

void SensorLamp::OnTriggerEnter2D(Collider2D&) {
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

void RegisterExampleTypes(TypeRegistry& reg) {
    reg.AddComponent<SensorLamp>("SensorLamp", {Field("Lamp", &SensorLamp::Lamp), Field("Label", &SensorLamp::Label),
                                                Field("OnColor", &SensorLamp::OnColor), Field("OnText", &SensorLamp::OnText),
                                                Field("OffText", &SensorLamp::OffText)});
}

}  // namespace pelomir
