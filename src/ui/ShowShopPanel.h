#pragma once
// Opens the video shop panel (the in-game bar's plus button publishes it).
namespace pelomir {

struct ShowShopPanel {};

}  // namespace pelomir
