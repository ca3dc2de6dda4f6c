#include "game/GameAnalysis.h"

#include <fmt/format.h>

#include <set>

#include "platform/core/Assert.h"

namespace pelomir {

void GameAnalysis::SendEvent(std::string_view title, const Pairs& data) {
    std::set<std::string_view> keys;
    for (const auto& [k, v] : data)
        PELOMIR_ASSERT(keys.insert(k).second, fmt::format("analytics event \"{}\" has the key \"{}\" twice", title, k));
    platform::Analytics::CustomEvent(title, data);
}

namespace GameEvents {
namespace {
std::string Two(int n) { return fmt::format("{:02d}", n); }
}  // namespace

std::string EnterTimeText(double t) {
    if (t < 10) return "0-10";
    if (t < 30) return "10-30";
    if (t < 60) return "30-60";
    if (t < 120) return "60-120";
    if (t < 300) return "120-300";
    return "300+";
}

platform::AnalyticsEvent LevelClear(int levelIndex, const std::string& enterTime) {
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
    PELOMIR_ASSERT(diff != 0, "a key change of 0 is not reported");
    return {diff > 0 ? "get_key" : "use_key", {{"location", location}, {"count", std::to_string(diff)}}};
}

platform::AnalyticsEvent FestivalAllLevelsReward() { return {"春节关卡通关", {}}; }

platform::AnalyticsEvent TrunkExtraLevelsCleared(int trunkIndex) {
    return {fmt::format("第{}层特殊关卡通关", trunkIndex + 1), {}};
}

platform::AnalyticsEvent Button(const char* title) { return {title, {}}; }

}  // namespace GameEvents
}  // namespace pelomir
