#include "park/ParkRules.h"
#include "park/ParkPanels.h"
#include "park/ParkScrollRect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

namespace pelomir::park {
namespace {

using States = std::vector<int32_t>;

TEST(ParkRules, TreeStartFromThresholds) {
    struct Case {
        States thresholds;
        int32_t iq;
        int32_t level;
        States trunks;
    };
    const Case cases[] = {
        {{0, 30, 80}, 0, 0, {1, 0, 0}},    // a first start: only the first trunk
        {{0, 30, 80}, 29, 0, {1, 0, 0}},
        {{0, 30, 80}, 30, 1, {1, 1, 0}},   // a threshold is reached at equality
        {{0, 30, 80}, 90, 2, {1, 1, 1}},
        {{10, 30}, 0, 0, {0, 0}},          // entry 0 above IQ: the tree still starts at 0
        {{0, 30, 20}, 25, 1, {1, 0, 1}},   // not rising: each reached level counts
        {{}, 50, 0, {}},
    };
    for (const auto& c : cases) {
        auto start = ComputeTreeStart(c.thresholds, c.iq);
        EXPECT_EQ(start.currentTreeLevel, c.level) << "iq " << c.iq;
        EXPECT_EQ(start.trunkDataState, c.trunks) << "iq " << c.iq;
    }
}

TEST(ParkRules, GiftsAlternateKeysAndExtraTrunks) {
    auto trunks = BuildTrunks(5);
    ASSERT_EQ(trunks.size(), 5u);
    const Gift expected[] = {{GiftType::Key, -1}, {GiftType::ExtraLevel, 0}, {GiftType::Key, -1},
                             {GiftType::ExtraLevel, 1}, {GiftType::Key, -1}};
    for (size_t a = 0; a < trunks.size(); ++a) {
        EXPECT_EQ(trunks[a].TreeLevel, static_cast<int32_t>(a));
        ASSERT_EQ(trunks[a].gifts.size(), 1u);
        EXPECT_EQ(trunks[a].gifts[0], expected[a]) << a;
    }
    auto extra = DefaultExtraLevelStates(5);
    ASSERT_EQ(extra.size(), 2u);
    EXPECT_EQ(extra[1], (States{1, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(DefaultExtraLevelStates(1).empty());
}

TEST(ParkRules, LevelsReachedCountsConsecutiveThresholds) {
    const States t{0, 30, 80, 150};
    struct Case {
        int32_t from, iq, k;
    };
    const Case cases[] = {{1, 29, 0}, {1, 30, 1}, {1, 100, 2}, {1, 1000, 3}, {3, 1000, 1}, {4, 1000, 0}, {-1, 0, 1}};
    for (const auto& c : cases) EXPECT_EQ(CountLevelsReached(t, c.from, c.iq), c.k) << c.from << " " << c.iq;
}

TEST(ParkRules, ProgressNeverDividesByZero) {
    const States t{0, 30, 80};
    struct Case {
        States thresholds;
        int32_t level, iq;
        float percent;
    };
    const Case cases[] = {
        {t, 0, 15, 0.5f},
        {t, 1, 55, 0.5f},
        {t, 2, 80, 1.0f},     // last tree level: full
        {t, 2, 500, 1.0f},
        {{0, 0, 0}, 0, 0, 1.0f},  // no distance to the next level
        {t, 1, 10, 0.0f},     // IQ below its own level (a level's IQ lowered): empty, not negative
        {t, 0, 40, 1.0f},     // past the next threshold before the tree rose
        {{}, 0, 10, 1.0f},
        {t, 7, 10, 1.0f},     // a stored level beyond the tree reads as the last
    };
    for (const auto& c : cases) {
        float p = ProgressToNextLevel(c.thresholds, c.level, c.iq);
        EXPECT_FALSE(std::isnan(p));
        EXPECT_FLOAT_EQ(p, c.percent) << c.level << " " << c.iq;
    }
    EXPECT_EQ(NextTreeLevel(2, 3), 2);
    EXPECT_EQ(NextTreeLevel(0, 3), 1);
    EXPECT_EQ(NextTreeLevel(0, 0), 0);
}

TEST(ParkRules, DefeatShare) {
    EXPECT_EQ(DefeatShare(0, 0), 0.0f);  // nothing to earn: 0 %, not NaN
    EXPECT_EQ(DefeatShare(0, 100), 0.0f);
    EXPECT_FLOAT_EQ(DefeatShare(100, 100), 1.0f);
    EXPECT_FLOAT_EQ(DefeatShare(50, 100), std::pow(0.5f, 0.7f));
}

TEST(ParkRules, ScrollingCentresAPointAndNeverDividesByZero) {
    struct Case {
        float start, range, pointY, centreY, end;
    };
    const Case cases[] = {
        {0.0f, 1000.0f, 1140.0f, 640.0f, 0.5f},  // 500 px above the centre: half the range
        {0.5f, 1000.0f, 140.0f, 640.0f, 0.0f},   // back down
        {0.0f, 1000.0f, 5000.0f, 640.0f, 1.0f},  // clamped at the top
        {0.3f, 0.0f, 5000.0f, 640.0f, 0.3f},     // content fits the viewport: stays
        {0.3f, 1000.0f, 640.0f, 640.0f, 0.3f},   // already centred
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(CentreOnPoint(c.start, c.range, c.pointY, c.centreY), c.end) << c.pointY << " " << c.range;
}

TEST(ParkRules, PercentTextHasThreeDecimals) {
    EXPECT_EQ(PercentText(0.5f), "50.000%");
    EXPECT_EQ(PercentText(0.0f), "0.000%");
    EXPECT_EQ(PercentText(1.0f), "100.000%");
    EXPECT_EQ(PercentText(0.123456f), "12.346%");
}

TEST(ParkRules, StoredStatesAreFittedToTheCatalogue) {
    const States defaults{1, 0, 0, 0};
    EXPECT_EQ(FitStates({2, 2}, defaults), (States{2, 2, 0, 0}));          // catalogue grew
    EXPECT_EQ(FitStates({2, 2, 1, 0, 1, 1}, defaults), (States{2, 2, 1, 0}));  // shrank
    EXPECT_EQ(FitStates({}, defaults), defaults);
    EXPECT_EQ(FitStates({2, 1, 0, 0}, defaults), (States{2, 1, 0, 0}));

    // Trunks up to the stored tree level are grown, those above wait for a first clear.
    EXPECT_EQ(FitTrunkStates({2, 1}, 1, 4), (States{2, 1, 0, 0}));
    EXPECT_EQ(FitTrunkStates({2}, 2, 4), (States{2, 1, 1, 0}));
    EXPECT_EQ(FitTrunkStates({2, 2, 2, 1}, 3, 2), (States{2, 2}));
    EXPECT_EQ(FitTreeLevel(3, 2), 1);
    EXPECT_EQ(FitTreeLevel(-4, 2), 0);
    EXPECT_EQ(FitTreeLevel(1, 0), 0);
}

TEST(ParkRules, StoredExtraLevelsAreFittedToSixPerTrunk) {
    auto defaults = DefaultExtraLevelStates(6);  // three trunks
    std::vector<States> stored{{2, 2}, {2, 1, 0, 0, 0, 0, 1}};
    auto fitted = FitExtraLevelStates(stored, defaults);
    ASSERT_EQ(fitted.size(), 3u);
    EXPECT_EQ(fitted[0], (States{2, 2, 1, 0, 0, 0}));  // a cleared level opens its padded successor
    EXPECT_EQ(fitted[1], (States{2, 1, 0, 0, 0, 0}));
    EXPECT_EQ(fitted[2], (States{1, 0, 0, 0, 0, 0}));  // a new trunk
    EXPECT_EQ(FitExtraLevelStates({{}}, defaults)[0], (States{1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(FitExtraLevelStates(fitted, DefaultExtraLevelStates(2)).size(), 1u);
}

TEST(ParkRules, StoredOutfitsAreFittedToTheSettings) {
    ElementDressMap defaults{
        {"鸭子", {"鸭子", {{true, true, false}, {false, false, false}, {false, false, false}}, false}},
        {"小猫", {"小猫", {{true, false, false}, {true, true, false}}, false}},
        {"新树", {"新树", {{true, true, false}}, false}},
    };
    ElementDressMap stored{
        // worn outfit 1 kept; the third outfit, added since, comes from the defaults
        {"鸭子", {"鸭子", {{true, false, false}, {true, true, true}}, true}},
        // the worn outfit 2 was cut from the settings: the authored one is worn instead
        {"小猫", {"小猫", {{true, false, false}, {true, false, false}, {true, true, false}}, true}},
        {"旧花", {"旧花", {{true, true, false}}, true}},  // no longer in the settings
    };
    auto fitted = FitDressData(stored, defaults);
    ASSERT_EQ(fitted.size(), 3u);
    EXPECT_FALSE(fitted.contains("旧花"));
    EXPECT_EQ(fitted["鸭子"], (ElementDressData{"鸭子", {{true, false, false}, {true, true, true}, {false, false, false}}, true}));
    EXPECT_EQ(fitted["小猫"], (ElementDressData{"小猫", {{true, false, false}, {true, true, false}}, true}));
    EXPECT_EQ(fitted["新树"], defaults["新树"]);

    // Two worn outfits (a damaged save) keep the first.
    ElementDressMap twice{{"小猫", {"小猫", {{true, true, false}, {true, true, false}}, true}}};
    EXPECT_EQ(FitDressData(twice, defaults)["小猫"].listDressData[1].bUsing, false);
}

TEST(ParkRules, OutfitMapRoundTripsThroughJson) {
    ElementDressMap map{{"鸭子", {"鸭子", {{true, true, false}, {true, false, true}}, true}}};
    auto back = nlohmann::json::parse(nlohmann::json(map).dump()).get<ElementDressMap>();
    EXPECT_EQ(back, map);
}

}  // namespace
}  // namespace pelomir::park
