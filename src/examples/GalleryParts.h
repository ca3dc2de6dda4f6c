#pragma once
// Small components the example templates use to show the platform at work: a sensor
// that lights up while something is inside it, and a button that plays a tween.
#include <string>

#include "platform/core/Component.h"
#include "platform/physics/PhysicsWorld2D.h"

namespace pelomir::platform {
class Button;
class ShapeRenderer;
class Text;
class TypeRegistry;
}  // namespace pelomir::platform

namespace pelomir {

class SensorLamp : public platform::Component, public platform::ContactListener2D {
public:
    platform::Ref<platform::ShapeRenderer> Lamp;
    platform::Ref<platform::Text> Label;
    platform::Color OnColor{0.231f, 0.698f, 0.451f, 1};  // success green
    std::string OnText = "已触发 Triggered";
    std::string OffText = "感应区 Sensor";

    int Entered() const { return entered_; }
    bool IsLit() const { return inside_ > 0; }

    void OnTriggerEnter2D(platform::Collider2D& other) override;
    void OnTriggerExit2D(platform::Collider2D& other) override;

protected:
    void OnStart() override;

private:
    void Show();
    platform::Color offColor_;
    int inside_ = 0;
    int entered_ = 0;
};

// On every click of its button: the target spins a full turn (out-back) and pops.
// A click during the animation finishes the running one first.
class TweenOnClick : public platform::Component {
public:
    platform::Ref<platform::Button> Trigger;  // unset: the button on this object
    platform::Ref<platform::SceneObject> Target;
    float Seconds = 0.6f;

    int Plays() const { return plays_; }
    void Play();

protected:
    void OnStart() override;

private:
    int plays_ = 0;
};

void RegisterExampleTypes(platform::TypeRegistry& registry);

}  // namespace pelomir
