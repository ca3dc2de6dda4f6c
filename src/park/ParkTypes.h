#pragma once
// The park's run-time records: trunks with their gifts, and the outfit state of each
// park element (stored as JSON under the park's save keys).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace pelomir {

enum class GiftType : int32_t { ExtraLevel = 0, Key = 1, Other = 2 };

struct Gift {
    GiftType giftType = GiftType::Key;
    // The extra-level trunk this gift opens; -1 for none.
    int32_t nExtraTrunkIndex = -1;
    bool operator==(const Gift&) const = default;
};

struct TrunkData {
    int32_t TreeLevel = 0;
    std::vector<Gift> gifts;  // always one entry
};

struct DressData {
    bool bUnlock = false;  // owned
    bool bUsing = false;   // worn
    bool bNew = false;     // owned but not yet looked at
    bool operator==(const DressData&) const = default;
};

struct ElementDressData {
    std::string elementName;
    std::vector<DressData> listDressData;  // in the settings' outfit order
    bool bElementUnlock = false;           // its outfits may be used
    bool operator==(const ElementDressData&) const = default;
};

using ElementDressMap = std::map<std::string, ElementDressData>;

void to_json(nlohmann::json& j, const DressData& d);
void from_json(const nlohmann::json& j, DressData& d);
void to_json(nlohmann::json& j, const ElementDressData& d);
void from_json(const nlohmann::json& j, ElementDressData& d);

}  // namespace pelomir
