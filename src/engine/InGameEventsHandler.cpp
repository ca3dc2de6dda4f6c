/*
 * Hands out references to event subjects that live together in one service of the current Context.
 * Senders and subscribers meet by calling the same accessor, and each call looks the service up
 * again.
 */
#include "engine/InGameEventsHandler.h"

#include "platform/core/Context.h"

namespace pelomir {
using platform::rx::Subject;
using Unit = platform::rx::Unit;

namespace {
struct Hubs {
    Subject<Unit> levelClear, levelSkip, reset, returnMain, signup, nextLevel, tip, title, shop;
    Subject<InGameEventsHandler::LevelResult> result;
    Subject<int32_t> levelSelected;
};
// Resolved on every call and not cached, so a reference kept from one Context does not follow a
// switch to another.
Hubs& H() { return platform::Context::Current().Service<Hubs>(); }
}  // namespace

Subject<Unit>& InGameEventsHandler::OnLevelClear() { return H().levelClear; }
Subject<Unit>& InGameEventsHandler::OnLevelSkip() { return H().levelSkip; }
Subject<Unit>& InGameEventsHandler::OnReset() { return H().reset; }
Subject<Unit>& InGameEventsHandler::OnReturnButtonClick_Main() { return H().returnMain; }
Subject<Unit>& InGameEventsHandler::OnSignupButtonClick() { return H().signup; }
Subject<Unit>& InGameEventsHandler::OnEnterNextLevel() { return H().nextLevel; }
Subject<InGameEventsHandler::LevelResult>& InGameEventsHandler::OnShowLevelResult() { return H().result; }
Subject<Unit>& InGameEventsHandler::OnTipButtonClick() { return H().tip; }
Subject<Unit>& InGameEventsHandler::OnTitleButtonClick() { return H().title; }
Subject<Unit>& InGameEventsHandler::OnEnterShop() { return H().shop; }
// A view of the same subject as OnReturnButtonClick_Main, so whatever is raised there also reaches
// these subscribers.
const platform::rx::Observable<Unit>& InGameEventsHandler::OnReturn() { return H().returnMain.AsObservable(); }

Subject<int32_t>& LevelSelectionEventsHandler::OnLevelSelected() { return H().levelSelected; }

}  // namespace pelomir
