#pragma once
// The game's custom analytics events. Every sender builds its event here, so titles and
// parameter keys are written once; GameAnalysis::SendEvent hands them to the service.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/analytics/Analytics.h"

namespace pelomir {

class GameAnalysis {
public:
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    // Builds the parameter map in the order of `data` and sends the event. Never throws:
    // the same key twice is logged and its last value sent; an event without a title
    // (a change of nothing) is not sent.
    static void SendEvent(std::string_view title, const Pairs& data);
    static void SendEvent(const platform::AnalyticsEvent& e) { SendEvent(e.title, e.params); }
};

// The catalogue. Indices are zero-based as the game keeps them; each builder formats
// them as the reports expect.
namespace GameEvents {

// Seconds since the level was entered, as the bucket the reports use ("0-10" ... "300+").
std::string EnterTimeText(double seconds);

platform::AnalyticsEvent LevelClear(int levelIndex, const std::string& enterTime);
platform::AnalyticsEvent FestivalLevelClear(int festivalLevelIndex, const std::string& enterTime);
platform::AnalyticsEvent ParkExtraLevelClear(int trunkIndex, int extraLevelIndex, const std::string& enterTime);
platform::AnalyticsEvent FestivalLevelEnter(int festivalLevelIndex);
platform::AnalyticsEvent ParkExtraLevelEnter(int trunkIndex, int extraLevelIndex);
platform::AnalyticsEvent SignInPressed(int signupCountBefore);
// "get_key" for a gain, "use_key" for a spend (count keeps its minus sign); a zero
// change is no event (an empty title, which SendEvent skips).
platform::AnalyticsEvent KeyCountChange(const std::string& location, int diff);
platform::AnalyticsEvent FestivalAllLevelsReward();
platform::AnalyticsEvent TrunkExtraLevelsCleared(int trunkIndex);

// Buttons report before they act; the event has no parameters.
inline constexpr const char* PARK_OUTFITS_BUTTON = "公园界面_装扮按钮";
inline constexpr const char* PARK_SIGNIN_BUTTON = "公园界面_签到按钮";
inline constexpr const char* PARK_IQ_BUTTON = "公园界面_IQ按钮";
inline constexpr const char* PARK_FESTIVAL_BUTTON = "公园界面_春节关卡按钮";
inline constexpr const char* GAME_RETURN_BUTTON = "游戏界面_返回按钮";
inline constexpr const char* GAME_RESET_BUTTON = "游戏界面_重置按钮";
inline constexpr const char* GAME_HINT_BUTTON = "游戏界面_提示按钮";
inline constexpr const char* GAME_SKIP_BUTTON = "游戏界面_跳过按钮";
inline constexpr const char* GAME_TITLE_BUTTON = "游戏界面_称号按钮";
inline constexpr const char* GAME_PLUS_BUTTON = "游戏界面_加号按钮";
inline constexpr const char* LEVEL_SELECT_SIGNIN_BUTTON = "选关界面_签到按钮";
platform::AnalyticsEvent Button(const char* title);

}  // namespace GameEvents
}  // namespace pelomir
