#pragma once
// The opacity of a sprite's pixels, for hit tests that let touches through clear
// parts of an image. Masks are read once per key and kept for the Context's life.
#include <string_view>

namespace pelomir::platform {

// Opacity 0..1 at (u, v) of the sprite content/<key>.png, u to the right and v up,
// both 0..1. A sprite that cannot be read counts as opaque (1).
float SpriteAlphaAt(std::string_view key, float u, float v);

}  // namespace pelomir::platform
