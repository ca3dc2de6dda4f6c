/*
 * Keeps the top bar in step with values stored elsewhere: the Refresh methods read GameManager and
 * HangupManager_New afresh and fill whichever widgets are set, so they can run in any order and as
 * often as needed. OnStart ties them to key changes and level clears, wires the buttons, then does
 * a first refresh. Clicks go out as events or broker messages for others to act on; only reset may
 * also act directly, by rebuilding the level.
 */
#include "ui/ingame/InGameUiScript.h"

#include <fmt/format.h>

#include "blocks/misc/LevelRebuild.h"
#include "engine/InGameEventsHandler.h"
#include "engine/LevelFinishAction.h"
#include "game/GameAnalysis.h"
#include "game/GameManager.h"
#include "park/HangupManager_New.h"
#include "park/ParkMessages.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/rx/MessageBroker.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/ingame/TreasureTapGame.h"
#include "ui/ShowShopPanel.h"

namespace pelomir {
using namespace platform;

bool InGameUiScript::LevelHasResetNodes() {
    // Roots already being destroyed are passed over, so a level on its way out cannot answer for
    // the one on screen.
    for (SceneObject* root : World::Current().Roots())
        if (!root->IsDestroying() && !root->GetComponentsInChildren<ResetSetup>().empty()) return true;
    return false;
}

bool InGameUiScript::CanSkipCurrentLevel() {
    // A negative festival index means no festival level is being played. Levels count from zero,
    // so 5 and 7 can be skipped but 6, the seventh, cannot.
    return !GameManager::CurrentExtraLevel() && GameManager::CurrentFestivalLevel() < 0 && GameManager::CurrentLevel() != 6;
}

void InGameUiScript::OnStart() {
    RefreshKeys();
    // The stream carries the change; the text always shows the stored count. A key
    // change may come from the chest, which also emptied its gauge.
    GameManager::OnKeyCountChange()
        .Subscribe([this](const int32_t&) {
            RefreshKeys();
            RefreshTreasure();
        })
        .AddTo(*this);

    // Captures nothing, so each handler keeps its own copy after OnStart returns.
    auto report = [](const char* title) { GameAnalysis::SendEvent(title, {}); };
    OnClick(RetrunButton.Get(), *this, [report] {
        report(GameEvents::GAME_RETURN_BUTTON);
        InGameEventsHandler::OnReturnButtonClick_Main().OnNext({});
    });
    OnClick(ResetButton.Get(), *this, [report] {
        report(GameEvents::GAME_RESET_BUTTON);
        // Raised whether or not the level has reset nodes, so listeners hear of the reset before
        // any rebuild.
        InGameEventsHandler::OnReset().OnNext({});
        // Levels decide what a reset does through their reset nodes; one without any
        // starts over as a whole, so the button never does nothing.
        if (!LevelHasResetNodes()) LevelRebuild::Run();
    });
    OnClick(TipButton.Get(), *this, [report] {
        report(GameEvents::GAME_HINT_BUTTON);
        InGameEventsHandler::OnTipButtonClick().OnNext({});
    });
    OnClick(SkipButton.Get(), *this, [this, report] {
        // Comes before the report, so a quick double tap is both logged and raised as one skip.
        if (!skipWindow_.Take()) return;
        report(GameEvents::GAME_SKIP_BUTTON);
        InGameEventsHandler::OnLevelSkip().OnNext({});
    });
    OnClick(HeadButton.Get(), *this, [report] {
        report(GameEvents::GAME_TITLE_BUTTON);
        rx::MessageBroker::Current().Publish(ShowRankingPanelMsg{});
    });
    OnClick(AddKeyButton.Get(), *this, [report] {
        report(GameEvents::GAME_PLUS_BUTTON);
        rx::MessageBroker::Current().Publish(ShowShopPanel{});
    });

    InGameEventsHandler::OnLevelClear()
        .AsObservable()
        .Subscribe([this](const rx::Unit&) {
            // A clear can move the IQ, title and gauge without any key change, which the key
            // subscription would miss.
            RefreshHead();
            RefreshTreasure();
        })
        .AddTo(*this);

    // Decided once at start; the later refreshes leave the button as it is.
    if (Button* skip = SkipButton.Get()) skip->Owner().SetActive(CanSkipCurrentLevel());
    RefreshTreasure();
    RefreshHead();
}

void InGameUiScript::RefreshKeys() {
    if (Text* t = KeyCountText.Get()) t->SetText(fmt::format("X{}", GameManager::KeyCount()));
}

void InGameUiScript::RefreshTreasure() {
    if (Image* img = TreasureProgress.Get()) img->FillAmount = TreasureTapGame::GaugeFill(GameManager::TreasureCounter());
}

void InGameUiScript::RefreshHead() {
    if (Image* head = imgHead.Get()) ShowPicture(*head, HangupManager_New::CurPlayerHeadSprite());
    if (Image* iq = imgIQProgress.Get()) iq->FillAmount = HangupManager_New::PercentIQToLevelUp();
    if (Text* t = TitleText.Get()) t->SetText(HangupManager_New::CurTitile());
}

}  // namespace pelomir
