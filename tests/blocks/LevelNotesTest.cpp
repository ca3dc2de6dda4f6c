// Mechanic tags in level notes and the neighbour warning.
#include <gtest/gtest.h>

#include "blocks/LevelNotes.h"

namespace pelomir {
namespace {

// Checks how a tag is read from raw note text, and how an ordered list of levels with ready-made
// tags turns into warnings, so the second test does not depend on the reader.
TEST(LevelNotes, ReadsTheFirstMechanicLine) {
    struct Case {
        const char* notes;
        std::optional<std::string> tag;
    } cases[] = {
        {"# level_001\n\nMechanic: order\n\n- **Question:** ...", "order"},
        {"Mechanic:   Drag  extra words\nMechanic: tap", "drag"},
        {"# no tag here\n- Mechanic: tap in a list item does not count", std::nullopt},
        {"Mechanic:\n", std::nullopt},
        {"Mechanic: wait", "wait"},  // last line without a newline
    };
    for (const Case& c : cases) EXPECT_EQ(ReadMechanicTag(c.notes), c.tag) << c.notes;
}

TEST(LevelNotes, WarnsOnNeighboursSharingATagAndOnMissingTags) {
    // Only level_002 repeats the tag of the level directly before it. level_004 has no tag, so it
    // gets the other warning and also separates the two drag levels, which leaves two warnings in
    // list order.
    std::vector<LevelMechanic> levels = {
        {"level_001", "tap"}, {"level_002", "tap"}, {"level_003", "drag"}, {"level_004", std::nullopt},
        {"level_005", "drag"},  // not next to level_003: no warning
        {"level_006", "tap"},
    };
    std::vector<std::string> w = NeighbourMechanicWarnings(levels);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0], "levels/level_002.notes.md: mechanic \"tap\" again right after level_001");
    EXPECT_EQ(w[1], "levels/level_004.notes.md: no \"Mechanic: <word>\" line");
}

}  // namespace
}  // namespace pelomir
