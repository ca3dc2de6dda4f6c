#pragma once
// Each level's notes name its mechanic on one line, "Mechanic: <word>"; two levels
// next to each other in the catalogue should not share one.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelomir {

// The word of the first "Mechanic:" line (lowercased), or nothing.
std::optional<std::string> ReadMechanicTag(std::string_view notes);

struct LevelMechanic {
    std::string key;  // e.g. level_007
    std::optional<std::string> tag;
};

// One line per level without a tag and per neighbouring pair sharing one, in order.
std::vector<std::string> NeighbourMechanicWarnings(const std::vector<LevelMechanic>& levelsInOrder);

}  // namespace pelomir
