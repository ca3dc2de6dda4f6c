#pragma once
// The main park panel over the tree: the IQ figure and the park's buttons (sign-in,
// ranking, festival, outfits), and the screenshot routine for sharing.
#include <filesystem>
#include <functional>

#include "platform/core/Component.h"
#include "platform/rx/Observable.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace pelomir {

class HangupUI_New : public platform::Component {
public:
    static constexpr const char* CAPTURE_FILE_NAME = "MyCaptureScreen.png";
    // Shown when the screenshot cannot be written.
    static constexpr const char* NOTICE_CAPTURE_FAILED = "截图失败，请稍后重试～";
    static constexpr const char* NOTICE_CAPTURE_SAVED = "截图已保存～";

    platform::Ref<platform::SceneObject> goPanelRoot;
    platform::Ref<platform::SceneObject> goFestivalNotice;
    platform::Ref<platform::SceneObject> goHasNewDress;
    platform::Ref<platform::Text> txtIQ;
    platform::Ref<platform::Button> btnSignUp, btnShop, btnCamera, btnRanking, btnGoFestival, btnGoDress;
    // Back to the levels, and the player's head beside the IQ.
    platform::Ref<platform::Button> btnGoLevels;
    platform::Ref<platform::Image> imgHead;

    // Whether every festival level is cleared; the festival module sets it.
    static void SetFestivalAllClear(std::function<bool()> query);

    void UpdateView();
    // A frame later, writes the screen to MyCaptureScreen.png in the data folder and
    // sends the file's path; a failed capture is logged, shown as a notice, and sends
    // nothing.
    platform::rx::Observable<std::filesystem::path> CaptureScreenShot();
    static std::filesystem::path CapturePath();

protected:
    void OnCreate() override;
};

}  // namespace pelomir
