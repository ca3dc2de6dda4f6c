#pragma once
// The park's arithmetic, free of any store or scene: tree levels from IQ thresholds,
// gifts per trunk, progress figures, and how stored lists are fitted to settings that
// have grown or shrunk since they were written.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "park/ParkTypes.h"

namespace pelomir::park {

// Extra levels behind every extra-level trunk (one state and one button each).
inline constexpr size_t EXTRA_LEVELS_PER_TRUNK = 6;

struct TreeStart {
    int32_t currentTreeLevel = 0;
    std::vector<int32_t> trunkDataState;  // 1 where IQ reaches the threshold, else 0
};

// The tree a first start grows to: entry 0 is where the tree starts, each later level
// reached by IQ adds one.
TreeStart ComputeTreeStart(const std::vector<int32_t>& thresholds, int32_t iq);

// Even tree levels give keys, odd ones open extra-level trunk level / 2.
Gift GiftOfTreeLevel(int32_t treeLevel);
std::vector<TrunkData> BuildTrunks(size_t treeLevels);
size_t ExtraTrunkCount(size_t treeLevels);
// One [1, 0, 0, 0, 0, 0] per extra-level trunk: the first level of each starts open.
std::vector<std::vector<int32_t>> DefaultExtraLevelStates(size_t treeLevels);

// How many consecutive tree levels from `from` the IQ reaches (stops at the first it
// does not, or at the last).
int32_t CountLevelsReached(const std::vector<int32_t>& thresholds, int32_t from, int32_t iq);

int32_t NextTreeLevel(int32_t current, size_t treeLevels);
// Share of the way from the current level's threshold to the next one, in [0, 1]. At the
// last level (or with thresholds that do not rise) the bar is full.
float ProgressToNextLevel(const std::vector<int32_t>& thresholds, int32_t current, int32_t iq);
// (iq / total)^0.7, 0 when there is no IQ to earn at all.
float DefeatShare(int32_t iq, int32_t total);

// ---- fitting stored lists to the current settings ----
// A stored list replaces the computed one, but the catalogue or the tree may have grown
// (or shrunk) since it was written: entries past the end are dropped, missing ones come
// from the computed defaults.
std::vector<int32_t> FitStates(std::vector<int32_t> stored, const std::vector<int32_t>& defaults);
int32_t FitTreeLevel(int32_t stored, size_t treeLevels);
// Trunk states: levels the stored tree had grown to read at least 1; levels it had not
// reached read 0 so that the next first clear raises the tree past them.
std::vector<int32_t> FitTrunkStates(std::vector<int32_t> stored, int32_t treeLevel, size_t treeLevels);
// One inner list of six per trunk; a padded level opens when the one before is cleared.
std::vector<std::vector<int32_t>> FitExtraLevelStates(std::vector<std::vector<int32_t>> stored,
                                                      const std::vector<std::vector<int32_t>>& defaults);
// Elements of the settings only: stored outfits are kept by index, new ones come from
// the defaults, and every element ends with exactly one worn outfit.
ElementDressMap FitDressData(const ElementDressMap& stored, const ElementDressMap& defaults);

}  // namespace pelomir::park
