#pragma once
// Identifier holders: settings assets that name a node or a save-store entry. Identifiers
// are opaque texts compared exactly; content uses 21 letters and digits.
#include <cstdint>
#include <string>

#include "platform/core/TypeRegistry.h"

namespace pelomir {

class IdHolder : public platform::SettingsAsset {
public:
    std::string ID;
};

// Names a node (NodeController::ID). Nodes sharing one holder share their signals.
class NCIdHolder : public IdHolder {};

// Names one save-store entry: ID is the key; IsSystemData picks system data or the
// temporary data of group GroupID.
class SQLIdHolder : public IdHolder {
public:
    bool IsSystemData = false;
    int32_t GroupID = 0;
};

}  // namespace pelomir
