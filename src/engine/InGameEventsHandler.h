#pragma once
// The in-game event hubs: where levels, the in-game interface and the game state meet
// without knowing one another. Raising is synchronous: every current subscriber runs
// before OnNext returns, in subscription order. State lives in the current Context, so
// every test starts with fresh hubs.
#include <cstdint>

#include "platform/core/Math.h"
#include "platform/rx/Observable.h"
#include "platform/rx/Subjects.h"

namespace pelomir {

class InGameEventsHandler {
public:
    using Unit = platform::rx::Unit;

    struct LevelResult {
        platform::Vec3 ShowPosition;  // world position where the mark is shown
        bool IsClear = false;         // true = level solved, false = wrong move
    };

    static platform::rx::Subject<Unit>& OnLevelClear();
    static platform::rx::Subject<Unit>& OnLevelSkip();
    static platform::rx::Subject<Unit>& OnReset();
    static platform::rx::Subject<Unit>& OnReturnButtonClick_Main();
    static platform::rx::Subject<Unit>& OnSignupButtonClick();
    static platform::rx::Subject<Unit>& OnEnterNextLevel();
    static platform::rx::Subject<LevelResult>& OnShowLevelResult();
    static platform::rx::Subject<Unit>& OnTipButtonClick();
    static platform::rx::Subject<Unit>& OnTitleButtonClick();
    static platform::rx::Subject<Unit>& OnEnterShop();

    // OnReturnButtonClick_Main, receive only.
    static const platform::rx::Observable<Unit>& OnReturn();
};

class LevelSelectionEventsHandler {
public:
    // The index of the picked level, counted from 0.
    static platform::rx::Subject<int32_t>& OnLevelSelected();
};

}  // namespace pelomir
