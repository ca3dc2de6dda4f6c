#pragma once
// Opens the video shop panel (keys for videos).
namespace pelomir {

struct ShowShopPanel {};

}  // namespace pelomir
