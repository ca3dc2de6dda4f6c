/*
 * Connects the park panel's buttons and shows the IQ, the player's head and the marks for new
 * outfits and open festival levels. A tap is passed on as an event, a broker message or a
 * GameManager call, so the panel never opens another panel directly. OnCreate binds the buttons
 * and fills the view once; after that the figures change only when UpdateView is called again. The
 * camera button subscribes to a routine that writes the screenshot and sends back its path.
 */
#include "park/HangupUI_New.h"

#include "engine/InGameEventsHandler.h"
#include "game/GameAnalysis.h"
#include "game/GameManager.h"
#include "messages/ShowNoticeMessage.h"
#include "park/HangupManager_New.h"
#include "park/ParkMessages.h"
#include "park/ParkUi.h"
#include "platform/core/Context.h"
#include "platform/core/SceneObject.h"
#include "platform/device/ScreenCapture.h"
#include "platform/log/Log.h"
#include "platform/rx/MessageBroker.h"
#include "platform/rx/Operators.h"
#include "platform/rx/Sources.h"
#include "platform/storage/DataFolder.h"
#include "platform/time/Routine.h"

namespace pelomir {

using namespace platform;

namespace {
struct FestivalQuery {
    std::function<bool()> allClear;
};
}  // namespace

void HangupUI_New::SetFestivalAllClear(std::function<bool()> query) {
    // The query is kept in the current Context, not in a panel, so it can be set before any panel
    // exists. UpdateView looks it up on each call.
    Context::Current().Service<FestivalQuery>().allClear = std::move(query);
}

void HangupUI_New::OnCreate() {
    park::OnClick(btnSignUp, *this, [] {
        GameAnalysis::SendEvent(GameEvents::Button(GameEvents::PARK_SIGNIN_BUTTON));
        InGameEventsHandler::OnSignupButtonClick().OnNext({});
    });
    park::OnClick(btnRanking, *this, [] {
        GameAnalysis::SendEvent(GameEvents::Button(GameEvents::PARK_IQ_BUTTON));
        rx::MessageBroker::Current().Publish(ShowRankingPanelMsg{});
    });
    park::OnClick(btnGoFestival, *this, [] {
        GameAnalysis::SendEvent(GameEvents::Button(GameEvents::PARK_FESTIVAL_BUTTON));
        GameManager::EnterFestivalLevelSelectScene();
    });
    park::OnClick(btnGoDress, *this, [this] {
        GameAnalysis::SendEvent(GameEvents::Button(GameEvents::PARK_OUTFITS_BUTTON));
        // The mark and the stored flag are cleared together. Hiding the mark alone would bring it
        // back with the next panel, since OnCreate reads the flag.
        park::SetActive(goHasNewDress, false);
        HangupManager_New::SetHaveNewDress(false);
        rx::MessageBroker::Current().Publish(ShowDressPanelMsg{});
    });
    park::OnClick(btnGoLevels, *this, [] { GameManager::LeaveHangeupScene(); });
    // The camera shares the park: a screenshot in the data folder.
    park::OnClick(btnCamera, *this, [this] {
        // Only success is handled here, because the routine shows the failure notice itself. AddTo
        // ties the subscription to the panel.
        CaptureScreenShot().Subscribe([](const std::filesystem::path&) { park::Notice(NOTICE_CAPTURE_SAVED); }).AddTo(*this);
    });
    park::SetActive(goHasNewDress, HangupManager_New::HaveNewDress());
    UpdateView();
}

void HangupUI_New::UpdateView() {
    if (auto* t = txtIQ.Get()) t->SetText("IQ:<b>" + std::to_string(HangupManager_New::IQ()) + "</b>");
    if (auto* head = imgHead.Get()) head->Sprite = HangupManager_New::CurPlayerHeadSprite();
    const auto& query = Context::Current().Service<FestivalQuery>().allClear;
    // Without a festival there is nothing to announce.
    bool pending = query ? !query() : false;
    park::SetActive(goFestivalNotice, pending);
}

// The name is fixed, so every capture is written to the same path.
std::filesystem::path HangupUI_New::CapturePath() { return storage::DataFolder::Get() / CAPTURE_FILE_NAME; }

rx::Observable<std::filesystem::path> HangupUI_New::CaptureScreenShot() {
    return rx::FromRoutine<std::filesystem::path>(*this, [](rx::Observer<std::filesystem::path> out) -> Routine {
        co_await NextFrame();
        auto path = CapturePath();
        if (auto r = ScreenCapture::CaptureToFile(path); !r) {
            LogError("park", "screenshot {}: {}", path.string(), r.error());
            park::Notice(NOTICE_CAPTURE_FAILED);
            // Leaving here sends no path, so the saved notice cannot follow the failure notice.
            co_return;
        }
        // The path has to go out before completion, as a completed stream delivers no more values.
        out.OnNext(path);
        out.OnCompleted();
    });
}

}  // namespace pelomir
