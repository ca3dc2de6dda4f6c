#pragma once
// The seven-day sign-in calendar. It opens by itself once per run when a sign-in is
// due, and whenever a sign-in button elsewhere raises OnSignupButtonClick. The rules
// and the stored count and date are GameManager's (CanSignup, SignUp, OnSignup); the
// panel shows the stamps of the days done, the free first sign-in or the video one, and
// the countdown to the next day, and looks again when the countdown runs out, when a
// sign-in is taken and when the game regains focus.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace pelomir::platform {
class Button;
class SceneObject;
class Text;
class TypeRegistry;
}  // namespace pelomir::platform

namespace pelomir {

class AttendanceController : public platform::Component {
public:
    static constexpr const char* NEW_COMER_TITLE = "nc_su";

    std::vector<platform::Ref<platform::SceneObject>> FinishImageList;  // stamps of days 1..7
    platform::Ref<platform::Button> NoAdSignupButton;  // the free first sign-in
    platform::Ref<platform::Button> AdSignupButton;    // a sign-in with a video
    platform::Ref<platform::Text> RemainText;          // countdown; its object is shown and hidden
    double remainTime = 0;                             // seconds left

    // The automatic opening has not happened yet in this run.
    static bool AutoShow();
    static void SetAutoShow(bool value);

    void Refresh();
    // "{0:00}:{1:00}:{2:00}" of the seconds left, rounded half to even.
    static std::string CountdownText(double seconds);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void Update() override;

private:
    void Open();
    void Tapped();
};

void RegisterSigninTypes(platform::TypeRegistry& registry);

}  // namespace pelomir
