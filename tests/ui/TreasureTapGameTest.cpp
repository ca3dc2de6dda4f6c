// The chest's tapping game: taps to gauge to keys, and the chest gauge.
#include <gtest/gtest.h>

#include "ui/ingame/TreasureTapGame.h"

namespace pelomir {
namespace {

TEST(TreasureTapGame, TapsInTheTimeDecideTheKeys) {
    struct Case {
        int taps;
        int keys;
    };
    // The marks are strict: a fill exactly on one gives the lower reward.
    for (Case c : {Case{0, 1}, Case{89, 1}, Case{90, 2}, Case{100, 2}, Case{141, 2}, Case{142, 3},
                   Case{175, 3}, Case{176, 4}, Case{500, 4}}) {
        TreasureTapGame g;
        g.counter = 77;  // left from an earlier opening
        g.Start();
        for (int i = 0; i < c.taps; ++i) g.Tap();
        EXPECT_EQ(g.Finish(), c.keys) << c.taps << " taps, fill " << g.Fill();
        EXPECT_EQ(g.keyCounter, c.keys);
    }
    TreasureTapGame g;
    for (int i = 0; i < 300; ++i) g.Tap();
    EXPECT_EQ(g.Fill(), 1.0f) << "the gauge stops at full";
}

TEST(TreasureTapGame, TheChestGaugeCountsEightClearsAndStopsAtFull) {
    EXPECT_EQ(TreasureTapGame::GaugeFill(-1), 0.0f);
    EXPECT_EQ(TreasureTapGame::GaugeFill(3), 0.375f);
    EXPECT_EQ(TreasureTapGame::GaugeFill(8), 1.0f);
    EXPECT_EQ(TreasureTapGame::GaugeFill(9), 1.0f);
}

}  // namespace
}  // namespace pelomir
