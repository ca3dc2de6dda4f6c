/*
 * Computes the park's state from plain values and reads or writes its outfit records as JSON. On a
 * first start, ComputeTreeStart, BuildTrunks and DefaultExtraLevelStates give the tree, its gifts
 * and the open levels. For a stored park, the Fit functions take the saved lists along with the
 * current defaults or sizes and return lists of the current length, keeping saved entries by
 * index. Nothing here holds state, so results depend on the arguments alone.
 */
#include "park/ParkRules.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace pelomir {

void to_json(nlohmann::json& j, const DressData& d) {
    j = nlohmann::json{{"bUnlock", d.bUnlock}, {"bUsing", d.bUsing}, {"bNew", d.bNew}};
}
// A missing key reads as false, so records written without one still load; a value of the wrong
// type throws.
void from_json(const nlohmann::json& j, DressData& d) {
    d.bUnlock = j.value("bUnlock", false);
    d.bUsing = j.value("bUsing", false);
    d.bNew = j.value("bNew", false);
}
void to_json(nlohmann::json& j, const ElementDressData& d) {
    j = nlohmann::json{{"elementName", d.elementName}, {"listDressData", d.listDressData},
                       {"bElementUnlock", d.bElementUnlock}};
}
void from_json(const nlohmann::json& j, ElementDressData& d) {
    d.elementName = j.value("elementName", std::string());
    d.listDressData = j.value("listDressData", std::vector<DressData>{});
    d.bElementUnlock = j.value("bElementUnlock", false);
}

namespace park {

// With thresholds 0, 10, 30 and IQ 15 the states are 1, 1, 0 and the level is 1. Entry 0 gets a
// state but adds no level. The loop does not stop at a missed threshold, so level and states agree
// only when thresholds rise.
TreeStart ComputeTreeStart(const std::vector<int32_t>& thresholds, int32_t iq) {
    TreeStart start;
    for (size_t a = 0; a < thresholds.size(); ++a) {
        bool reached = iq >= thresholds[a];
        start.trunkDataState.push_back(reached ? 1 : 0);
        if (a > 0 && reached) ++start.currentTreeLevel;
    }
    return start;
}

// Level 3 opens extra-level trunk 1, level 4 gives a key with no trunk (-1).
Gift GiftOfTreeLevel(int32_t treeLevel) {
    if (treeLevel % 2 == 0) return Gift{GiftType::Key, -1};
    return Gift{GiftType::ExtraLevel, treeLevel / 2};
}

std::vector<TrunkData> BuildTrunks(size_t treeLevels) {
    std::vector<TrunkData> trunks;
    trunks.reserve(treeLevels);
    for (size_t a = 0; a < treeLevels; ++a) {
        auto level = static_cast<int32_t>(a);
        trunks.push_back(TrunkData{level, {GiftOfTreeLevel(level)}});
    }
    return trunks;
}

// Counts the odd levels below treeLevels, which must agree with GiftOfTreeLevel: 5 levels hold the
// odd ones 1 and 3, so 2 trunks.
size_t ExtraTrunkCount(size_t treeLevels) { return treeLevels / 2; }

std::vector<std::vector<int32_t>> DefaultExtraLevelStates(size_t treeLevels) {
    std::vector<int32_t> fresh(EXTRA_LEVELS_PER_TRUNK, 0);
    fresh[0] = 1;
    return std::vector<std::vector<int32_t>>(ExtraTrunkCount(treeLevels), fresh);
}

int32_t CountLevelsReached(const std::vector<int32_t>& thresholds, int32_t from, int32_t iq) {
    int32_t k = 0;
    // A negative start is raised to 0 before the cast, which would otherwise make it a huge index.
    // From 1 with thresholds 0, 10, 30, 60 and IQ 35 the count is 2.
    for (auto i = static_cast<size_t>(std::max(from, 0)); i < thresholds.size() && iq >= thresholds[i]; ++i) ++k;
    return k;
}

int32_t NextTreeLevel(int32_t current, size_t treeLevels) {
    // Returns early because clamp needs an upper bound no lower than 0.
    if (treeLevels == 0) return 0;
    return std::clamp(current + 1, 0, static_cast<int32_t>(treeLevels) - 1);
}

float ProgressToNextLevel(const std::vector<int32_t>& thresholds, int32_t current, int32_t iq) {
    if (thresholds.empty()) return 1.0f;
    auto last = static_cast<int32_t>(thresholds.size()) - 1;
    current = std::clamp(current, 0, last);
    int32_t next = NextTreeLevel(current, thresholds.size());
    // Widened: thresholds are editor data and may be far apart.
    int64_t span = int64_t{thresholds[next]} - thresholds[current];
    // At the last level next equals current and the span is 0; leaving here also keeps the
    // division below from a zero or negative span.
    if (next == current || span <= 0) return 1.0f;
    // Between thresholds 10 and 30, IQ 15 gives 5 / 20 = 0.25.
    float p = static_cast<float>(int64_t{iq} - thresholds[current]) / static_cast<float>(span);
    return std::clamp(p, 0.0f, 1.0f);
}

float DefeatShare(int32_t iq, int32_t total) {
    if (total <= 0 || iq <= 0) return 0.0f;
    // The ratio is capped at 1 before the power. Half of the total gives about 0.616, so early IQ
    // counts for more than its plain share.
    return std::pow(std::min(static_cast<float>(iq) / static_cast<float>(total), 1.0f), 0.7f);
}

std::vector<int32_t> FitStates(std::vector<int32_t> stored, const std::vector<int32_t>& defaults) {
    if (stored.size() > defaults.size()) stored.resize(defaults.size());
    for (size_t i = stored.size(); i < defaults.size(); ++i) stored.push_back(defaults[i]);
    return stored;
}

int32_t FitTreeLevel(int32_t stored, size_t treeLevels) {
    if (treeLevels == 0) return 0;
    return std::clamp(stored, 0, static_cast<int32_t>(treeLevels) - 1);
}

std::vector<int32_t> FitTrunkStates(std::vector<int32_t> stored, int32_t treeLevel, size_t treeLevels) {
    if (stored.size() > treeLevels) stored.resize(treeLevels);
    // Stored entries stay as they are and only the padding looks at the tree level: a stored list
    // of one 1, tree level 2 and 4 levels give 1, 1, 1, 0.
    for (size_t i = stored.size(); i < treeLevels; ++i) stored.push_back(static_cast<int32_t>(i) <= treeLevel ? 1 : 0);
    return stored;
}

std::vector<std::vector<int32_t>> FitExtraLevelStates(std::vector<std::vector<int32_t>> stored,
                                                      const std::vector<std::vector<int32_t>>& defaults) {
    if (stored.size() > defaults.size()) stored.resize(defaults.size());
    for (size_t t = 0; t < defaults.size(); ++t) {
        if (t >= stored.size()) {
            stored.push_back(defaults[t]);
            continue;
        }
        auto& states = stored[t];
        // Taken before the resize, since afterwards the stored and the padded entries look alike.
        size_t kept = std::min(states.size(), EXTRA_LEVELS_PER_TRUNK);
        states.resize(EXTRA_LEVELS_PER_TRUNK, 0);
        for (size_t i = kept; i < EXTRA_LEVELS_PER_TRUNK; ++i) {
            // Stored 2, 2 becomes 2, 2, 1, 0, 0, 0: the first padded level follows a cleared one,
            // the next follows one that is merely open.
            bool opens = i == 0 || states[i - 1] == 2;
            states[i] = opens ? 1 : 0;
        }
    }
    return stored;
}

ElementDressMap FitDressData(const ElementDressMap& stored, const ElementDressMap& defaults) {
    ElementDressMap fitted;
    for (const auto& [name, fresh] : defaults) {
        auto it = stored.find(name);
        if (it == stored.end()) {
            fitted.emplace(name, fresh);
            continue;
        }
        ElementDressData data = it->second;
        data.elementName = name;
        auto& list = data.listDressData;
        if (list.size() > fresh.listDressData.size()) list.resize(fresh.listDressData.size());
        for (size_t i = list.size(); i < fresh.listDressData.size(); ++i) list.push_back(fresh.listDressData[i]);
        // An outfit that was worn may have been cut: wear the authored default instead.
        auto worn = std::find_if(list.begin(), list.end(), [](const DressData& d) { return d.bUsing; });
        // The first worn outfit wins and later ones are taken off. The end check matters because
        // std::next must not step past the end.
        for (auto w = worn == list.end() ? worn : std::next(worn); w != list.end(); ++w) w->bUsing = false;
        if (worn == list.end() && !list.empty()) {
            // The list now has the defaults' length, so an index found there is valid here; with
            // no default worn, outfit 0 is taken.
            size_t pick = 0;
            for (size_t i = 0; i < fresh.listDressData.size(); ++i) {
                if (fresh.listDressData[i].bUsing) {
                    pick = i;
                    break;
                }
            }
            list[pick].bUsing = true;
            // A worn outfit must also be owned, whatever the save said.
            list[pick].bUnlock = true;
        }
        fitted.emplace(name, std::move(data));
    }
    return fitted;
}

}  // namespace park
}  // namespace pelomir
