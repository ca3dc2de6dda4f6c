#include "levels/g90_Item.h"

#include "levels/g90_grid.h"

namespace pelomir {

void g90_Item::Adsorbent() {
    if (g90_grid* g = grid.Get()) g->Adsorbent(*this);
}

bool g90_Item::InvokeMethod(std::string_view method, const EventCall&) {
    if (method != "Adsorbent") return false;
    Adsorbent();
    return true;
}

}  // namespace pelomir
