#pragma once
// The Spring Festival: a short chain of extra levels with their own list screen. This
// static module keeps their states (0 locked, 1 open, 2 cleared, in catalogue order),
// counts their clears toward the chest, gives the all-clear key offer once, and runs
// the five-minute countdown of the notice panel from the start of every run.
//
// Link() hands GameManager (start-up hook, level states) and the park (badge, the
// announcement after the tour) what they need, so neither depends on this module.
#include <cstdint>
#include <string>
#include <vector>

namespace pelomir {

// Opens the festival notice panel; bShowOpen picks the "open" face over the countdown.
struct ShowSpringFestivalOpenMsg {
    bool bShowOpen = false;
};

class FestivalManager {
public:
    static constexpr const char* SAVE_SF_LEVELDATA = "save_sf_leveldata";
    static constexpr const char* SAVE_SF_FIRSTSHOWTIMERPANEL = "save_sf_firstshowtimerpanel";
    static constexpr const char* SAVE_SF_GETREWARD = "save_sf_alllevelclear";
    static constexpr float SecondToOpenFestivalLevel = 300.0f;
    static constexpr int32_t LOCKED = 0, UNLOCKED = 1, CLEARED = 2;

    // Registers with GameManager and the park; call before GameManager's start-up.
    static void Link();
    // Start-up: on GameManager's ready notice, InitData and follow first clears.
    static void Initialize();
    // The stored states fitted to the catalogue (see FitLevelData).
    static void InitData();

    static const std::vector<int32_t>& FestivalLevelData();
    // 0 for an index outside the list.
    static int32_t LevelState(int32_t index);
    // A stored list fitted to `count` festival levels: cut, or padded with locked levels;
    // the first level and a level after a cleared one are at least open, so a chain
    // that grew never ends at a level no one can reach.
    static std::vector<int32_t> FitLevelData(std::vector<int32_t> stored, size_t count);

    static bool bFirstShowTimerPanel();
    static void SetbFirstShowTimerPanel(bool value);
    // Seconds left of the countdown, 300 at the start of a run, down to 0.
    static float RemainSecondToOpenFestivalLevl();
    static bool ReadyToOpen();
    // Every level cleared (true for an empty list).
    static bool AllLevelClear();

    // The first-visit form (bFirstIn) opens the panel once per installation.
    static void ShowTimerPanel(bool bFirstIn, bool bShowOpen);
    // The all-clear key offer, once per installation.
    static void GetAllLevelClearReward();

    // "HH", "MM", "SS" of the seconds left, in whole seconds (rounded, a half up), so the
    // three never disagree ("00:05:60" cannot happen).
    struct Countdown {
        std::string h, m, s;
    };
    static Countdown CountdownTexts(float remainSeconds);
};


}  // namespace pelomir
