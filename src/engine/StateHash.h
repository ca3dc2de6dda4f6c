#pragma once
// A digest of a level's visible state: every object's name, active flag, position,
// rotation and scale, and the texts and colours it shows. Two replays of one script
// give the same digest; a replay that drifts does not.
#include <cstdint>
#include <string>

namespace pelomir::platform {
class SceneObject;
}

namespace pelomir {

uint64_t StateHash(const platform::SceneObject& root);
// 16 lowercase hex digits.
std::string StateHashText(const platform::SceneObject& root);

}  // namespace pelomir
