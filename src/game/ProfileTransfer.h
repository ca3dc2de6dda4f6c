#pragma once
// The player's profile as readable JSON, to move it between installations or inspect
// it: level states, special levels, keys, sign-in data, the treasure counter, the last
// level (all as the game stores them), the IQ they add up to, and the park's and the
// festival's saved values. Needs the save store's system data loaded.
//
// Import checks the whole file before it writes anything, refuses a file from a newer
// version of the game, and writes everything as one generation of the save file, so
// the previous save stays beside it as the backup generation (save.dat.bak).
#include <string>

#include "platform/core/Result.h"

namespace pelomir {

inline constexpr const char* PROFILE_FORMAT = "pelomir-profile/1";
inline constexpr int PROFILE_VERSION = 1;

Result<std::string> ExportProfile();
Result<void> ImportProfile(const std::string& jsonText);

}  // namespace pelomir
