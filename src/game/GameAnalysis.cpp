/*
 * Turns game happenings into analytics events. Small builders format a title and its parameters
 * into a value, and the sender merges repeated keys before passing the result to the analytics
 * service. No state is kept between calls, so their order does not matter. An empty title stands
 * for "no event" from the key-change builder through to the sender, which drops it.
 */
#include "game/GameAnalysis.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

#include "platform/core/Assert.h"
#include "platform/log/Log.h"

namespace pelomir {

void GameAnalysis::SendEvent(std::string_view title, const Pairs& data) {
    // Reporting never stops the game: a mistake in an event is logged and sent as best
    // it can be (a key given twice keeps its last value).
    if (title.empty()) return;
    Pairs unique;
    unique.reserve(data.size());
    for (const auto& [k, v] : data) {
        // Named for the lambda: the browser's compiler cannot capture a structured binding.
        const auto& key = k;
        // The linear search keeps each key at its first position: a=1, b=2, a=3 is sent as a=3,
        // b=2.
        auto it = std::find_if(unique.begin(), unique.end(), [&key](const auto& p) { return p.first == key; });
        if (it == unique.end()) {
            unique.emplace_back(k, v);
        } else {
            platform::LogWarn("analytics", "event \"{}\" has the key \"{}\" twice; the last value is sent", title, k);
            it->second = v;
        }
    }
    try {
        platform::Analytics::CustomEvent(title, unique);
    } catch (const std::exception& e) {
        platform::LogError("analytics", "event \"{}\" not sent: {}", title, e.what());
    }
}

namespace GameEvents {
namespace {
// Pads to at least two digits: 7 gives "07", 123 stays "123".
std::string Two(int n) { return fmt::format("{:02d}", n); }
}  // namespace

std::string EnterTimeText(double t) {
    // Each bound belongs to the bucket above it: 9.9 gives "0-10", 10 gives "10-30". A negative
    // time lands in the first bucket.
    if (t < 10) return "0-10";
    if (t < 30) return "10-30";
    if (t < 60) return "30-60";
    if (t < 120) return "60-120";
    if (t < 300) return "120-300";
    return "300+";
}

platform::AnalyticsEvent LevelClear(int levelIndex, const std::string& enterTime) {
    // The index goes out zero-based here, so 6 is sent as "006"; the festival builders add one and
    // send 0 as "01".
    return {"完成关卡", {{"关卡", fmt::format("{:03d}", levelIndex)}, {"用时", enterTime}}};
}

platform::AnalyticsEvent FestivalLevelClear(int festivalLevelIndex, const std::string& enterTime) {
    return {"完成春节关卡", {{"关卡", Two(festivalLevelIndex + 1)}, {"用时", enterTime}}};
}

platform::AnalyticsEvent ParkExtraLevelClear(int trunkIndex, int extraLevelIndex, const std::string& enterTime) {
    return {"完成公园隐藏关卡", {{"关卡", Two(trunkIndex) + "-" + Two(extraLevelIndex)}, {"用时", enterTime}}};
}

platform::AnalyticsEvent FestivalLevelEnter(int festivalLevelIndex) {
    return {"进入春节关卡", {{"关卡", Two(festivalLevelIndex + 1)}}};
}

platform::AnalyticsEvent ParkExtraLevelEnter(int trunkIndex, int extraLevelIndex) {
    return {"进入公园隐藏关卡", {{"关卡", Two(trunkIndex) + "-" + Two(extraLevelIndex)}}};
}

platform::AnalyticsEvent SignInPressed(int signupCountBefore) {
    return {"点击签到", {{"天数", std::to_string(signupCountBefore)}}};
}

platform::AnalyticsEvent KeyCountChange(const std::string& location, int diff) {
    if (diff == 0) return {};  // nothing changed: no event (SendEvent skips it)
    // The count keeps its sign: 3 gives get_key with "3", -2 gives use_key with "-2".
    return {diff > 0 ? "get_key" : "use_key", {{"location", location}, {"count", std::to_string(diff)}}};
}

platform::AnalyticsEvent FestivalAllLevelsReward() { return {"春节关卡通关", {}}; }

platform::AnalyticsEvent TrunkExtraLevelsCleared(int trunkIndex) {
    return {fmt::format("第{}层特殊关卡通关", trunkIndex + 1), {}};
}

platform::AnalyticsEvent Button(const char* title) { return {title, {}}; }

}  // namespace GameEvents
}  // namespace pelomir
